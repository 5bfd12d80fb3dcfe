// The window's side of comparing the open table with another file: asking for the file, the
// panel of differences and the grid's marks.
#include "LumetraDirect/dictionary/ComparisonPanel.h"
#include "LumetraDirect/widgets/ShownText.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/Lumetra.h"

#include <QCoreApplication>
#include <QScreen>

namespace lumetra::app {

namespace {

// Hands a chosen file to the session for comparison, and shows a finished comparison as marks on
// the grid and a panel of differences. The comparison knows variables by name while the grid and
// the session take column indexes, so marks and panel requests alike pass through variableNamed,
// and a name the table lacks is skipped. The panel's requests end in the session, which selects
// the variable and turns to the row.
std::optional<std::size_t> variableNamed(const DataTable& table, const QString& name) {
    const std::string wanted = name.toStdString();
    const auto& variables = table.variables();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // A name matches as it is shown or as it is stored; the first variable in table order wins
        // when two read alike.
        if (shownText(variables[i].name) == name || variables[i].name == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

// Every differing cell the comparison lists, by its row in the file and its variable, with what
// the other file holds there.
std::shared_ptr<const GridModel::CellMarks> marksOf(const TableComparison& comparison,
                                                    const DataTable& table) {
    auto marks = std::make_shared<GridModel::CellMarks>();
    const QString other = QCoreApplication::translate("Lumetra", "In \u201C%1\u201D: %2");
    for (const VariableDifferences& variable : comparison.variables) {
        const auto column = variableNamed(table, QString::fromStdString(variable.variable));
        if (!column) {
            continue;
        }
        for (const CellDifference& cell : variable.first) {
            // rowA counts from one and the marks from zero: a difference in row 5 of column 2 is
            // keyed {4, 2}. Both texts go into one arg() call, so that a "%2" inside the source's
            // name is not taken for a placeholder.
            marks->emplace(std::pair{cell.rowA - 1, *column},
                           other.arg(shownText(comparison.sourceB), shownText(cell.valueB)));
        }
    }
    return marks;
}

} // namespace

ComparisonPanel* Lumetra::comparisonShown() const {
    return comparisonPanel.data();
}

void Lumetra::compareWith() {
    // Asked before the file panel opens, so that nobody picks a file the session would turn away.
    if (!tableSession.admits(Intent::compare)) {
        return;
    }
    const QStringList files = panels->openFiles(this, false);
    if (!files.isEmpty()) {
        tableSession.compareWith(files.front().toStdString());
    }
}

void Lumetra::showComparison(std::shared_ptr<const TableComparison> comparison) {
    if (comparisonPanel) {
        comparisonPanel->close();
    }
    const std::shared_ptr<const DataTable> table = state().table;
    if (!table) {
        return;
    }
    comparedTable = table.get();
    GridModel& grid = data->grid().gridModel();
    // The marks are made before the panel, whose construction moves the comparison away.
    grid.setMarks(marksOf(*comparison, *table));
    auto* panel = new ComparisonPanel(std::move(comparison), this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    comparisonPanel = panel;
    connect(panel, &QObject::destroyed, this, [this] {
        comparedTable = nullptr;
        data->grid().gridModel().setMarks(nullptr);
    });
    connect(panel, &ComparisonPanel::variableRequested, this, [this](const QString& name) {
        if (state().table) {
            if (const auto column = variableNamed(*state().table, name)) {
                tableSession.select(static_cast<std::int64_t>(*column));
            }
        }
    });
    connect(panel, &ComparisonPanel::cellRequested, this,
            [this](const QString& name, std::int64_t row) {
                if (!state().table) {
                    return;
                }
                if (const auto column = variableNamed(*state().table, name)) {
                    // The variable is selected first, because goToRow with false makes current the
                    // row's cell of the selected variable.
                    tableSession.select(static_cast<std::int64_t>(*column));
                    tableSession.goToRow(row, false);
                }
            });
    // Beside the window where the screen has room, so that the cells it goes to stay in sight.
    if (const QScreen* display = screen()) {
        const QRect room = display->availableGeometry();
        const QRect window = frameGeometry();
        // With the window's right edge at 1279, a panel 360 wide needs 1647: a screen ending at
        // 1919 has room and the panel starts at 1287, while one ending at 1599 puts it at 1239,
        // over the window.
        if (window.right() + panel->width() + 8 <= room.right()) {
            panel->move(window.right() + 8, window.top());
        } else {
            panel->move(room.right() - panel->width(), window.top());
        }
    }
    panel->show();
}

} // namespace lumetra::app
