#pragma once

#include "LumetraDirect/workflows/Panels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace lumetra::app::testing {

// Runs the event loop until ready() holds or 20 s pass; returns ready().
inline bool waitUntil(const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return ready();
}

// Panels that answer with what the test says and remember what they were asked.
class ScriptedPanels : public Panels {
public:
    QStringList filesToOpen;
    std::optional<QString> saveAs;
    std::optional<QString> folder;
    QString suggestedName;
    int asked = 0;

    QStringList openFiles(QWidget*, bool) override {
        ++asked;
        return filesToOpen;
    }
    std::optional<QString> saveFile(QWidget*, const QString& suggested, TableFormat) override {
        ++asked;
        suggestedName = suggested;
        return saveAs;
    }
    std::optional<QString> chooseFolder(QWidget*) override {
        ++asked;
        return folder;
    }
};

} // namespace lumetra::app::testing
