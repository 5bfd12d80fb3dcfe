#pragma once

#include "LumetraCore/model/Summary.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraDirect/dictionary/DistributionChart.h"
#include "LumetraDirect/dictionary/FrequencyTable.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QFrame;
class QToolButton;

namespace lumetra::app {

// Below the grid: the selected variable's header line (name, label, format), its first value
// labels and its missing values in one horizontally scrolling line (the whole set one click
// away, in a list that makes only the rows it shows), for a numeric variable the six
// statistics, and the frequency table beside the variable's chart. Its height does not depend on
// the variable, so that the grid above keeps its own.
class VariableDetail : public QWidget {
    Q_OBJECT
public:
    // How many value labels the line shows before "… and N more".
    static constexpr std::size_t inlineValueLabels = 12;

    explicit VariableDetail(QWidget* parent = nullptr);

    // Shows variable `column` of table.
    void display(std::shared_ptr<const DataTable> table, std::size_t column,
                 const std::optional<Summary>& summary,
                 const std::optional<Frequencies>& frequencies = std::nullopt,
                 Presentation presentation = {},
                 const std::optional<Distribution>& distribution = std::nullopt);

    // The chart as tall as a block of this height shows: the block scrolls its frequencies, but
    // the chart beside them is seen whole.
    void fitChartTo(int blockHeight);

    // Opens the list of every value label of the variable shown.
    void showAllValueLabels();

    // What the statistics row shows, for tests and screenshots.
    QString statisticShown(int position) const;
    QString labelsShown() const;
    bool statisticsVisible() const;
    QToolButton& moreLabelsButton() { return *moreLabels; }
    FrequencyTable& frequencyTable() { return *frequencies; }
    DistributionChart& chart() { return *distributionChart; }

    // The condition that keeps the rows holding bar `index` of the chart shown ("region == 2",
    // "city == ""O'Hara"""), or none for a bar that is no single valid value (a bin, others, a
    // missing code).
    std::optional<QString> conditionForBar(std::size_t index) const;
    QToolButton& responseSetButton() { return *setButton; }

signals:
    // The table of a multiple-response set the variable shown is in, asked for by its button.
    void responseSetRequested(const QString& name);
    // The rows are to be filtered by this condition (a bar's "Filter to this value").
    void filterRequested(const QString& condition);

private:
    QLabel* name;
    QLabel* label;
    QLabel* format;
    QToolButton* setButton;
    QLabel* extras; // the variable's sets and attributes
    QScrollArea* labelsArea;
    QLabel* labels;
    QLabel* noLabels;
    QToolButton* moreLabels;
    QLabel* labelSource; // the SAS format catalog the labels came from
    QFrame* divider;
    QWidget* statistics;
    std::array<QLabel*, 6> statisticValues{};
    FrequencyTable* frequencies;
    DistributionChart* distributionChart;
    std::optional<Distribution> shownDistribution;
    std::shared_ptr<const DataTable> shownTable;
    std::size_t shownColumn = 0;
};

} // namespace lumetra::app
