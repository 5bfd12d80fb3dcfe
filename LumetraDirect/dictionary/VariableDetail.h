#pragma once

#include "LumetraCore/model/Summary.h"
#include "LumetraCore/table/DataTable.h"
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
// statistics, and the frequency table. Its height does not depend on the variable, so that the
// grid above keeps its own.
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
                 Presentation presentation = {});

    // Opens the list of every value label of the variable shown.
    void showAllValueLabels();

    // What the statistics row shows, for tests and screenshots.
    QString statisticShown(int position) const;
    QString labelsShown() const;
    bool statisticsVisible() const;
    QToolButton& moreLabelsButton() { return *moreLabels; }
    FrequencyTable& frequencyTable() { return *frequencies; }
    QToolButton& responseSetButton() { return *setButton; }

signals:
    // The table of a multiple-response set the variable shown is in, asked for by its button.
    void responseSetRequested(const QString& name);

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
    std::shared_ptr<const DataTable> shownTable;
    std::size_t shownColumn = 0;
};

} // namespace lumetra::app
