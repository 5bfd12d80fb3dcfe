#include "GuiTestSupport.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace lumetra::app {
namespace {

using lumetra::testing::fixture;
using testing::TestWindow;
using testing::waitUntil;

bool chartArrived(TestWindow& window) {
    return waitUntil([&] { return window->state().distribution.has_value(); });
}

// The chart is read with the keyboard: Left and Right go across the bars and the line above it
// tells the bar's value, label, weighted count and share; Tab reaches it.
TEST(Chart, TheKeyboardGoesAcrossTheBarsAndTellsEach) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->session().select(2); // satisfaction: ordinal, labelled, weighted by the file
    ASSERT_TRUE(chartArrived(window));
    DistributionChart& chart = window->dataArea().detail().chart();
    ASSERT_TRUE(chart.hasChart());
    chart.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(chart.currentBar(), 0u);
    EXPECT_TRUE(chart.currentText().startsWith("1 = Very unhappy: 0 weighted"))
        << chart.currentText().toStdString();
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.currentText().toStdString(), "3 = Neutral: 1.5 weighted (2 rows) \u00B7 11.5%");
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_TRUE(chart.currentText().endsWith("system-missing"))
        << chart.currentText().toStdString();
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_TRUE(chart.currentText().startsWith("5 = Very happy"))
        << chart.currentText().toStdString();

    // Weighted by none, the chart is drawn again of rows.
    window->session().setWeight(std::nullopt);
    ASSERT_TRUE(waitUntil(
        [&] { return window->state().distribution && !window->state().distribution->weighted; }));
    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_Home);
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.currentText().toStdString(), "2 = Unhappy: 2 rows \u00B7 16.7%");
}

// A category's bar writes its condition into the filter field, where it can be read and
// changed, and the rows follow it; bins and missing codes offer none.
TEST(Chart, ACategoryFiltersTheRowsThroughTheConditionField) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->session().select(1); // region
    ASSERT_TRUE(chartArrived(window));
    VariableDetail& detail = window->dataArea().detail();
    EXPECT_EQ(detail.conditionForBar(1), QString("region == 2"));
    EXPECT_FALSE(detail.conditionForBar(99));
    emit detail.filterRequested(*detail.conditionForBar(1));
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->state().viewRows; }));
    EXPECT_EQ(window->dataArea().conditionField().text(), "region == 2");
    EXPECT_EQ(window->state().viewRows->size(), 4u);

    window->session().select(3); // income: a histogram, whose bins are no single value
    ASSERT_TRUE(chartArrived(window));
    EXPECT_EQ(window->state().distribution->shape, Distribution::Shape::histogram);
    EXPECT_FALSE(detail.conditionForBar(0));
    window->session().select(4); // comment: texts, quoted as the condition language quotes
    ASSERT_TRUE(chartArrived(window));
    ASSERT_TRUE(detail.conditionForBar(0));
    EXPECT_TRUE(detail.conditionForBar(0)->startsWith("comment == \""));
}

// Edit ▸ Copy Chart puts a picture at twice the pixels and its SVG on the clipboard.
TEST(Chart, CopyChartPutsAPictureAndItsSvgOnTheClipboard) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->session().select(3);
    ASSERT_TRUE(chartArrived(window));
    QAction& copyChart = *window->dataArea().actions().copyChart;
    ASSERT_TRUE(copyChart.isEnabled());
    copyChart.trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasImage());
    const auto picture = qvariant_cast<QImage>(copied->imageData());
    const DistributionChart& chart = window->dataArea().detail().chart();
    EXPECT_EQ(picture.width(), chart.width() * 2);
    const QString svg = QString::fromUtf8(copied->data("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("Distribution of income"));
}

// File ▸ Export ▸ Codebook… writes the page of what is shown, as an export does.
TEST(Chart, TheCodebookOfWhatIsShownIsWrittenAsAnExport) {
    lumetra::testing::ScratchDirectory folder;
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->session().chooseRows("region == 1", {});
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->state().viewRows; }));
    const std::filesystem::path page = folder / "survey-codebook.html";
    window.panels->codebookAs = QString::fromStdString(page.string());
    window->exportCodebook();
    EXPECT_EQ(window.panels->suggestedName, "dictionary-codebook.html");
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    const std::string html = lumetra::testing::readFile(page);
    EXPECT_NE(html.find("of 12 rows where region == 1"), std::string::npos);
    EXPECT_TRUE(window.alerts.isEmpty()) << window.alerts.join("\n").toStdString();
    const QString written = window->statusBar()->currentMessage();
    EXPECT_TRUE(written.startsWith("The codebook \u201Csurvey-codebook.html\u201D is written: "))
        << written.toStdString();

    // A page that cannot be written says why, naming it, and leaves nothing behind.
    window.panels->codebookAs = QString::fromStdString((folder / "gone" / "x.html").string());
    window->exportCodebook();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    ASSERT_EQ(window.alerts.size(), 1);
    EXPECT_TRUE(window.alerts.front().startsWith("Cannot write \u201Cx.html\u201D"))
        << window.alerts.front().toStdString();
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

// On a narrow window (a scale factor of 2) the chart gives way to the figures: the detail block
// never grows wider than its pane, which would scroll it sideways and cut the figures.
TEST(Chart, OnANarrowWindowTheChartGivesWayToTheFigures) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->setMinimumSize(0, 0);
    window->session().select(3);
    ASSERT_TRUE(chartArrived(window));
    VariableDetail& detail = window->dataArea().detail();
    for (const QSize size : {QSize(1280, 800), QSize(820, 560)}) {
        window->resize(size);
        QApplication::processEvents();
        EXPECT_LE(detail.width(), detail.parentWidget()->width()) << size.width();
    }
}

// A click on the empty space below the variables clears the list's selection, not the table:
// the variable shown stays chosen and its chart stays drawn.
TEST(Chart, AClickBelowTheVariablesKeepsTheTableAndItsChart) {
    TestWindow window;
    ASSERT_TRUE(window.open(fixture("dictionary.sav")));
    window->session().select(2);
    ASSERT_TRUE(chartArrived(window));
    QListView& list = window->sidebar().list();
    const QPoint below(list.viewport()->width() / 2, list.viewport()->height() - 2);
    ASSERT_FALSE(list.indexAt(below).isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
    EXPECT_EQ(window->state().selected, 2);
    EXPECT_TRUE(window->dataArea().isVisible());
    EXPECT_TRUE(window->dataArea().detail().chart().hasChart());
}

} // namespace
} // namespace lumetra::app
