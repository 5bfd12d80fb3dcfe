// Writes PNG screenshots of the window for the README: the empty state, the sample open with
// "reading" selected and its statistics shown, and the sample with value labels and dates shown
// and the frequency table of "satisfaction", the rows of a condition sorted by income with two
// variables hidden, a weighted survey with its measures and a frequency table, and the sample in
// a dark palette, and the charts of a scale, a labelled and a date variable. Runs offscreen:
//   QT_QPA_PLATFORM=offscreen lumetra-screenshots FOLDER
#include "LumetraDirect/app/LumetraApp.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop until ready() or 30 s, whichever comes first.
bool waitFor(const std::function<bool()>& ready) {
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ready();
}

bool save(QWidget& window, const QString& file) {
    QApplication::processEvents();
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "lumetra-screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumetra-screenshots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    lumetra::app::Lumetra window(lumetra::app::defaultSampleFile());
    window.setAlertPresenter([](const QString& message) {
        std::fprintf(stderr, "lumetra-screenshots: %s\n", qPrintable(message));
    });
    window.resize(1280, 800);
    window.show();
    if (!save(window, folder + "/empty-window.png")) {
        return 1;
    }
    window.loadSample();
    const bool ready = waitFor([&] {
        return !window.state().busy && window.state().table && window.state().summary.has_value();
    });
    if (!ready) {
        std::fprintf(stderr, "lumetra-screenshots: the sample did not open\n");
        return 1;
    }
    if (!save(window, folder + "/sample-window.png")) {
        return 1;
    }
    // Each kind of chart, in a window tall enough for the detail block to show it whole.
    window.resize(1280, 1000);
    window.dataArea().actions().valueLabels->setChecked(true);
    window.dataArea().actions().dates->setChecked(true);
    const auto& variables = window.state().table->variables();
    for (const auto& [name, file] :
         {std::pair{"income", "/chart-scale.png"}, std::pair{"satisfaction", "/chart-labelled.png"},
          std::pair{"interview_date", "/chart-dates.png"}}) {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (variables[i].name == name) {
                window.session().select(static_cast<std::int64_t>(i));
            }
        }
        if (!waitFor([&] { return window.state().distribution.has_value(); }) ||
            !save(window, folder + file)) {
            return 1;
        }
    }
    window.resize(1280, 800);
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].name == "satisfaction") {
            window.session().select(static_cast<std::int64_t>(i));
        }
    }
    if (!waitFor([&] { return window.state().frequencies.has_value(); }) ||
        !save(window, folder + "/labels-dates-frequencies.png")) {
        return 1;
    }
    // The respondents over 60 in the North, by income, the interviewer's remarks hidden.
    const auto column = [&](std::string_view name) {
        return static_cast<std::size_t>(
            std::find_if(variables.begin(), variables.end(),
                         [&](const lumetra::Variable& v) { return v.name == name; }) -
            variables.begin());
    };
    window.dataArea().conditionField().setText("age > 60 and region == \"North\"");
    window.session().chooseRows(window.dataArea().conditionField().text(),
                                {{column("income"), true}});
    window.session().hideVariables({column("remarks"), column("household")});
    window.session().select(static_cast<std::int64_t>(column("income")));
    if (!waitFor([&] {
            return !window.state().busy && window.state().viewRows &&
                   window.state().summary.has_value();
        }) ||
        !save(window, folder + "/rows-chosen.png")) {
        return 1;
    }
    window.session().showAllRows();
    window.session().showAllVariables();
    // A survey whose dictionary says everything: measures, widths, alignments, a weight.
    if (!window.session().open(std::filesystem::path(LUMETRA_FIXTURE_DIR) / "dictionary.sav") ||
        !waitFor([&] {
            return !window.state().busy && window.state().table &&
                   window.state().table->source() == "dictionary.sav";
        })) {
        std::fprintf(stderr, "lumetra-screenshots: the survey did not open\n");
        return 1;
    }
    window.session().select(2); // satisfaction, ordinal
    if (!waitFor([&] { return window.state().frequencies.has_value(); }) ||
        !save(window, folder + "/weighted-dictionary.png")) {
        return 1;
    }
    window.loadSample();
    waitFor([&] {
        return !window.state().busy && window.state().table &&
               window.state().table->source() != "dictionary.sav";
    });
    window.dataArea().actions().valueLabels->setChecked(false);
    window.dataArea().actions().dates->setChecked(false);
    window.session().select(*lumetra::app::initialSelection(*window.state().table));
    waitFor([&] { return window.state().summary.has_value(); });
    // The same in a dark palette: the missing values' orange must stay readable on it.
    QApplication::setStyle("Fusion");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(37, 37, 38));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(52, 52, 54));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(10, 95, 180));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    QApplication::setPalette(dark);
    window.session().turnPage(+1); // the page is drawn again with the new palette's colours
    window.session().turnPage(-1);
    return save(window, folder + "/sample-window-dark.png") ? 0 : 1;
}
