// lumetra: the desktop application.
#include "LumetraDirect/app/LumetraApp.h"
#include "LumetraDirect/window/Lumetra.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Lumetra");
    QApplication::setApplicationVersion(LUMETRA_VERSION);
    QGuiApplication::setDesktopFileName("io.lumetra.Lumetra");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Look into SPSS (.sav, .zsav) and Stata (.dta) data files and convert them.");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption sample("sample", "Open the sample data set \"Field survey.sav\".");
    parser.addOption(sample);
    parser.addPositionalArgument("FILE", "Data files to open, each in its own window.", "[FILE…]");
    parser.process(application);

    lumetra::app::LumetraApp app(lumetra::app::defaultSampleFile());
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        auto* window = app.newWindow();
        if (parser.isSet(sample)) {
            window->loadSample();
        }
    }
    for (const QString& file : files) {
        app.newWindow()->openTable(file.toStdString());
    }
    return QApplication::exec();
}
