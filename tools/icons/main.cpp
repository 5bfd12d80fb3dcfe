// Renders the application icon's SVG into the PNG sizes of the hicolor theme, at build time.
//   lumetra-icon-render ICON.svg OUTPUT_FOLDER SIZE…   writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    // Must precede the QGuiApplication, whose constructor picks the platform plugin; offscreen
    // needs no display on the build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: lumetra-icon-render ICON.svg OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QIcon icon(svg);
    // Drops only the last suffix, so a dotted name such as "org.example.App.svg" keeps
    // "org.example.App".
    const QString name = QFileInfo(svg).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString folder = QString::fromLocal8Bit(argv[2]) + QString("/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through wherever the icon is
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        // Painting has to be finished before the image is saved.
        painter.end();
        // mkpath also succeeds when the folder already exists, so rebuilding works.
        if (!QDir().mkpath(folder) || !image.save(folder + "/" + name + ".png")) {
            std::fprintf(stderr, "lumetra-icon-render: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
