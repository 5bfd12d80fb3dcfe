/*
 * Lets a test drive the real window without a person: questions the window would put to the user
 * are answered from fields the test sets beforehand, and alerts are collected in a list. The
 * window does its work through the event loop, so a test starts an action, then pumps events with
 * a time limit until the window's state shows the result. Answers must be in place before the
 * action that asks for them.
 */
#pragma once

#include "LumetraDirect/panels/Panels.h"
#include "LumetraDirect/window/Lumetra.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <functional>
#include <memory>

namespace lumetra::app::testing {

// Runs the event loop until ready() holds or 20 s pass; returns ready().
inline bool waitUntil(const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked again after the loop, so a condition met during the last pass still counts. ready()
    // thus runs at least twice and should have no side effects.
    return ready();
}

// Panels that answer with what the test says and remember what they were asked.
class ScriptedPanels : public Panels {
public:
    // Answers are not used up: the same files are given at each call until the test changes them.
    QStringList filesToOpen;
    std::optional<QString> saveAs;
    std::optional<QString> folder;
    // Shared by saveFile and saveCodebook; the later call overwrites the earlier name.
    QString suggestedName;
    // One count for all kinds of question, conversion reports included.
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
    std::optional<QString> codebookAs;
    std::optional<QString> saveCodebook(QWidget*, const QString& suggested) override {
        ++asked;
        suggestedName = suggested;
        return codebookAs;
    }
    std::optional<QString> chooseFolder(QWidget*) override {
        ++asked;
        return folder;
    }
    std::optional<QString> catalog;
    std::optional<QString> chooseCatalog(QWidget*) override {
        ++asked;
        return catalog;
    }
    std::optional<QString> encoding;
    QStringList encodingsOffered;
    QString encodingPreselected;
    std::optional<QString> chooseEncoding(QWidget*, const QStringList& encodings,
                                          const QString& current) override {
        ++asked;
        encodingsOffered = encodings;
        encodingPreselected = current;
        return encoding;
    }
    std::optional<std::int64_t> rowNumber;
    std::optional<std::int64_t> askRowNumber(QWidget*, std::int64_t) override {
        ++asked;
        return rowNumber;
    }
    bool stopWork = true;
    QStringList stopQuestions;
    // Runs while the question is up, as the event loop does under a real dialog.
    std::function<void()> whileAsking;
    bool dismissed = false;
    bool confirmStopWork(QWidget*, const QString& question,
                         const std::function<void(Dismissal)>& whenWorkEnds) override {
        ++asked;
        stopQuestions.push_back(question);
        dismissed = false;
        // May be called while whileAsking runs, or after the answer is given; a late call only
        // sets the flag, which the next question clears.
        whenWorkEnds([this] { dismissed = true; });
        if (whileAsking) {
            whileAsking();
        }
        // Work that ended during the question outranks the scripted answer: with stopWork true and
        // dismissed true the result is false.
        return dismissed ? false : stopWork;
    }
    std::optional<QString> findText;
    std::optional<QString> askFindText(QWidget*, const QString&, const QString&) override {
        ++asked;
        return findText;
    }
    QStringList reports; // heading, a line break, then the changes
    void showConversionReport(QWidget*, const QString& heading, const QString& changes) override {
        ++asked;
        reports.push_back(heading + "\n" + changes);
    }
};

// A window with scripted panels whose alerts are recorded instead of shown.
struct TestWindow {
    // Owned by the window, so valid only as long as it lives.
    ScriptedPanels* panels;
    std::unique_ptr<Lumetra> window;
    QStringList alerts;

    explicit TestWindow(std::filesystem::path sample = lumetra::testing::sampleFile()) {
        auto scripted = std::make_unique<ScriptedPanels>();
        // Taken before the move below, which leaves scripted null.
        panels = scripted.get();
        window = std::make_unique<Lumetra>(std::move(sample), std::move(scripted));
        // The callback holds this object's address, so a TestWindow must stay where it was built.
        window->setAlertPresenter([this](const QString& message) { alerts.push_back(message); });
        window->resize(1280, 800);
        window->show();
    }

    Lumetra& operator*() { return *window; }
    Lumetra* operator->() { return window.get(); }

    bool open(const std::filesystem::path& file) {
        window->openTable(file);
        // True means only that the window is idle, not that the file was read; a test needing the
        // table checks state().table.
        return waitUntil([&] { return !window->state().busy; });
    }
    bool statisticsArrived() {
        return waitUntil([&] { return window->state().summary.has_value(); });
    }
};

} // namespace lumetra::app::testing
