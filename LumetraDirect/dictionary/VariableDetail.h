#pragma once

#include "LumetraCore/model/Summary.h"
#include "LumetraCore/model/Variable.h"
#include "LumetraDirect/dictionary/FrequencyTable.h"

#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QScrollArea;
class QFrame;

namespace lumetra::app {

// Below the grid: the selected variable's header line (name, label, format), its value labels
// and missing values in one horizontally scrolling line, for a numeric variable the six
// statistics, and the frequency table.
class VariableDetail : public QWidget {
    Q_OBJECT
public:
    explicit VariableDetail(QWidget* parent = nullptr);

    void display(const Variable& variable, const std::optional<Summary>& summary,
                 const std::optional<Frequencies>& frequencies = std::nullopt,
                 Presentation presentation = {});

    // What the statistics row shows, for tests and screenshots.
    QString statisticShown(int position) const;
    QString labelsShown() const;
    bool statisticsVisible() const;
    FrequencyTable& frequencyTable() { return *frequencies; }

private:
    QLabel* name;
    QLabel* label;
    QLabel* format;
    QScrollArea* labelsArea;
    QLabel* labels;
    QFrame* divider;
    QWidget* statistics;
    std::array<QLabel*, 6> statisticValues{};
    FrequencyTable* frequencies;
};

} // namespace lumetra::app
