// lumetra: the desktop application.
#include "LumetraCore/export/StagingDirectory.h"
#include "LumetraCore/model/SourceFormat.h"
#include "LumetraDirect/app/LumetraApp.h"
#include "LumetraDirect/app/SignalWatcher.h"
#include "LumetraDirect/session/EarlyOpen.h"
#include "LumetraDirect/window/Lumetra.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// What Qt itself reads from the command line; accepted here so that only our own options are
// checked, and hidden from the help.
void acceptQtOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                             "geometry", "style", "stylesheet", "session", "title"}) {
        QCommandLineOption option(name, {}, "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// While the window system starts: Qt gives up on a display it cannot reach (DISPLAY naming a
// server that is gone, a WAYLAND_DISPLAY without its socket) with an abort and advice to reinstall;
// say what is wrong instead, and keep its platform chatter that leads there off the terminal.
void windowSystemStartMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (type == QtFatalMsg) {
        const QByteArray x11 = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        QByteArray named;
        if (!x11.isEmpty()) {
            named += "DISPLAY=" + x11;
        }
        if (!wayland.isEmpty()) {
            named += (named.isEmpty() ? "" : ", ") + QByteArray("WAYLAND_DISPLAY=") + wayland;
        }
        std::fprintf(stderr,
                     "lumetra: the display to show the window on cannot be reached (%s): its "
                     "server is not running or this user may not use it. lumetra-cli reads the "
                     "same files on a terminal; xvfb-run lumetra shows the window in a virtual "
                     "display.\n",
                     named.isEmpty() ? "none is set" : named.constData());
        std::_Exit(1);
    }
    if (context.category && std::string_view(context.category).starts_with("qt.qpa")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("Lumetra");
    QCoreApplication::setApplicationVersion(LUMETRA_VERSION);

    // The options are read before any window system is needed, so that --help, --version and a
    // mistyped option answer on a machine without a display.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromStdString(
        "Look into " + lumetra::dataFileKinds(" and ") + " data files and convert them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption sample("sample", "Open the sample data set \"Field survey.sav\".");
    parser.addOption(sample);
    acceptQtOptions(parser);
    parser.addPositionalArgument("FILE", "Data files to open, each in its own window.", "[FILE…]");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    }
    // Without an application object Qt cannot name the program in the help: name it here.
    const QString helpText =
        parser.helpText().replace("<executable_name>", QStringLiteral("lumetra"));
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "lumetra: %s\n%s\nRun lumetra --help for every option.\n",
                     qPrintable(parser.errorText()), qPrintable(helpText.section(u'\n', 0, 0)));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet("help-all")) {
        std::fputs(qPrintable(helpText), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lumetra %s\n", LUMETRA_VERSION);
        return 0;
    }

    // Qt aborts when it finds no window system; say so in a sentence instead.
    const bool platformChosen =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || parser.isSet("platform");
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("lumetra: there is no display to show the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set). lumetra-cli reads the same files on a terminal; "
                   "xvfb-run lumetra shows the window in a virtual display.\n",
                   stderr);
        return 1;
    }
    // Files named here are read from now on, while the window system starts.
    std::vector<std::shared_ptr<lumetra::app::EarlyOpen>> earlyOpens;
    for (const QString& file : parser.positionalArguments()) {
        earlyOpens.push_back(std::make_shared<lumetra::app::EarlyOpen>(file.toStdString()));
    }
    const QtMessageHandler usualMessages = qInstallMessageHandler(windowSystemStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(usualMessages);
    QGuiApplication::setDesktopFileName("io.lumetra.Lumetra");
    // A Lumetra that was killed during an export left its staging folder; no one else will remove
    // it.
    lumetra::removeOrphanedStagingDirectories(orvo::temporaryDirectory());

    lumetra::app::LumetraApp app(lumetra::app::defaultSampleFile());
    lumetra::app::SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &lumetra::app::SignalWatcher::stopRequested, &app,
                     &lumetra::app::LumetraApp::stopEverything);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        auto* window = app.newWindow();
        if (parser.isSet(sample)) {
            window->loadSample();
        }
    }
    for (auto& early : earlyOpens) {
        app.newWindow()->openTable(std::move(early));
    }
    const int status = QApplication::exec();
    return app.stoppedBySignal() != 0 ? 128 + app.stoppedBySignal() : status;
}
