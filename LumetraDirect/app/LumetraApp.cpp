#include "LumetraDirect/app/LumetraApp.h"

#include "LumetraDirect/window/Lumetra.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

namespace lumetra::app {

LumetraApp::LumetraApp(std::filesystem::path sampleFile, QObject* parent)
    : QObject(parent), sampleFile(std::move(sampleFile)) {}

Lumetra* LumetraApp::newWindow() {
    auto* window = new Lumetra(sampleFile);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &Lumetra::newWindowRequested, this, [this] { newWindow(); });
    window->show();
    return window;
}

void LumetraApp::stopEverything(int signalNumber) {
    stopSignal = signalNumber;
    // A panel that runs its own event loop (a file panel, a question) has its window on the
    // stack below it: closing the window now would delete the panel under its loop. The panel is
    // ended first, and the windows are closed once its loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QTimer::singleShot(0, this, [this, signalNumber] { stopEverything(signalNumber); });
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Lumetra*>(widget)) {
            window->closeWithoutAsking();
        }
    }
}

std::filesystem::path defaultSampleFile() {
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    return program.parent_path() / "share" / "lumetra" / "Field survey.sav";
}

} // namespace lumetra::app
