#include "LumetraDirect/app/LumetraApp.h"

#include "LumetraDirect/window/Lumetra.h"

#include <QApplication>
#include <QCoreApplication>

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
