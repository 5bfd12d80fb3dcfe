/*
 * Prints the first rows of a data file as a text table. runHead opens the file with the columns it
 * needs, turns the row and display choices into ExportOptions, and passes them to headText. That
 * function reads row by row through the export classes, so the view and the chosen rows take
 * effect there, and then picks a heading to suit what was shown.
 */
#include "cli/HeadCommand.h"

#include "LumetraCore/model/NumberText.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalOutput.h"
#include "cli/TextTable.h"
#include "cli/UsageError.h"

#include <fmt/format.h>

namespace lumetra::cli {

std::string headText(const DataTable& table, std::int64_t rowLimit, const ExportOptions& options,
                     const std::string& chosen) {
    const ExportColumns columns(table, options);
    TextTable output;
    output.addColumn("#", TextTable::Align::right);
    for (const Variable& variable : columns.variables()) {
        output.addColumn(variable.name,
                         variable.isNumeric() ? TextTable::Align::right : TextTable::Align::left,
                         24);
    }
    ExportRowReader rows(columns);
    // The loop dereferences next() without a test, so it must stop at the last row: a limit of 10
    // on 3 rows gives 3.
    const std::int64_t shown = std::min(rowLimit, columns.rowCount());
    for (std::int64_t index = 0; index < shown; ++index) {
        // next() has to come before lastIndex(), which is used below to number the row just read.
        const std::vector<CellView>& cells = *rows.next();
        // Each row keeps its number in the file, whatever the rows chosen.
        std::vector<std::string> line{std::to_string(table.fileRowOf(rows.lastIndex()) + 1)};
        for (const CellView& cell : cells) {
            // The buffer lasts for one cell only, so line takes a string of its own from the text.
            char buffer[maxNumberTextLength];
            line.emplace_back(cell.kind == Cell::Case::number ? cell.numberDisplayText(buffer)
                                                              : cell.text);
        }
        output.addRow(std::move(line));
    }
    // A row choice replaces the usual range in the heading, and the table is left out when no row
    // is shown.
    if (!chosen.empty()) {
        return fmt::format("{}: {}\n\n{}", table.source(), chosen,
                           shown == 0 ? std::string() : output.render());
    }
    // Tested before shown, which is also 0 for an empty file and would otherwise give "0 of" and a
    // table without rows.
    if (table.rowCount() == 0) {
        return fmt::format("{}: no rows\n", table.source());
    }
    if (shown == 0) {
        // The columns alone, as asked: the file has rows, none of which were wanted.
        return fmt::format("{}: 0 of {}\n\n{}", table.source(), countText(table.rowCount(), "row"),
                           output.render());
    }
    return fmt::format("{}: rows 1\u2013{} of {}\n\n{}", table.source(), shown, table.rowCount(),
                       output.render());
}

int runHead(const HeadOptions& options, CommandContext& context) {
    // Refused before the file is opened. Zero is allowed and prints the column headings alone.
    if (options.rowLimit < 0) {
        throw UsageError("-n needs a count of rows, 0 or more.");
    }
    // A few variables or some rows of a long file: only those variables, and those the rows are
    // chosen by, are read, and only the rows the condition keeps.
    auto table =
        openTable(options.file, options.reading, context,
                  shownAndChosenColumns(options.showing.variables, options.rows), options.rows);
    context.subject.path.clear();
    ShowingOptions showing = options.showing;
    // Fills in ISO dates only where no date style was given.
    showing.dates = showing.dates.value_or("iso");
    ViewChoice choice = showing.viewChoice(options.rows);
    // Must be set before the next calls, since both the row choice and the view are made from this
    // presentation.
    choice.presentation.displayFormats = options.formats;
    ExportOptions shown;
    shown.rows = chosenRows(*table, options.rows, choice.presentation, context);
    shown.view = resolveView(*table, choice);
    printOut(headText(*table, options.rowLimit, shown,
                      chosenRowsText(*table, options.rows, shown.rows.get())));
    return 0;
}

CLI::App* addHeadCommand(CLI::App& app, HeadOptions& options) {
    auto* command = app.add_subcommand("head", "Print the first rows as a readable table.");
    command->add_option("FILE", options.file, dataFileHelp())->required();
    command->add_option("-n,--rows", options.rowLimit, "How many rows (default 10)");
    command->add_flag("--formats", options.formats,
                      "Show numbers as their display formats write them (COMMA10.2: 1,234.57; "
                      "DOLLAR12.2: $27,345.48; %9.2fc; PERCENT8.1) instead of every digit");
    addShowingOptions(*command, options.showing, true);
    addRowOptions(*command, options.rows);
    addReadingOptions(*command, options.reading);
    return command;
}

} // namespace lumetra::cli
