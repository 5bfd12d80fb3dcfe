/*
 * Registers the groups of options that several subcommands share, so that they read and behave
 * alike. Each function binds its options to fields of a struct the caller owns; CLI11 writes to
 * them while parsing, so the struct must outlive the command. Conditions, variable names and
 * weights are stored as typed and are checked later against an open table.
 */
#include "cli/CommandOptions.h"

#include "LumetraCore/model/SourceFormat.h"

namespace lumetra::cli {

std::string dataFileHelp() {
    return "The data file (" + dataFileExtensions(", ", " or ") + ")";
}

void addReadingOptions(CLI::App& command, ReadingOptions& reading) {
    command.add_option("--encoding", reading.encoding,
                       "Read the file's texts in this encoding (windows-1252, latin1, GBK, "
                       "Shift_JIS…) instead of the one it declares");
    command.add_option("--catalog", reading.catalog,
                       "Take a SAS file's value labels from this format catalog (.sas7bcat) "
                       "instead of the one beside it");
    command.add_flag("--partial", reading.partial,
                     "Open a file that is cut short or damaged for the rows before its end, "
                     "instead of refusing it (the table then says where it ends)");
    command.add_flag(
        "--verbose", reading.verbose,
        "Also print what Lumetra\u2019s helper program itself says on its standard error (for "
        "diagnosing a file it fails on)");
    // For checking that a question about a few variables, or some rows, answers as it does over
    // the whole file.
    command.add_flag("--read-all-columns", reading.allColumns, "Read every column of the file")
        ->group("");
    // An empty group name keeps an option out of the help while it still parses; the flag above
    // uses the same means.
    command.add_flag("--read-all-rows", reading.allRows, "Read every row of the file")->group("");
}

// Adds both options or neither. A command that cannot sort, such as codebook, registers its own
// --where instead, and --sort is then refused as unknown.
void addRowOptions(CLI::App& command, RowChoice& rows) {
    command.add_option("--where", rows.condition,
                       "Only the rows that meet this condition, e.g. 'age >= 60 and region == "
                       "\"North\"' (= != < <= > >=, and or not, missing(x), inrange(x, lo, hi), "
                       "inlist(x, a, b), contains(x, \"text\"), startswith(x, \"text\"), "
                       "date(\"2026-05-01\")); a missing value meets no comparison");
    // With a,-b rows are ordered by a, and those equal in a run from the highest b to the lowest.
    command.add_option("--sort", rows.sort,
                       "Rows in the order of these variables (a,-b: a leading - for "
                       "descending); missing values last");
}

// No default is set here: an empty text stands for the file's own weight, which differs from the
// word none.
void addWeightOption(CLI::App& command, std::string& weight) {
    command.add_option("--weight", weight,
                       "Weight each row by this number variable, or none; the default is the "
                       "file's own weight variable (SPSS's WEIGHT BY). Rows whose weight is "
                       "missing, zero or negative are left out");
}

void addShowingOptions(CLI::App& command, ShowingOptions& showing, bool datesAsDates) {
    command
        .add_option("--variables", showing.variables,
                    std::string(datesAsDates ? "Show" : "Write") +
                        " only these variables, in this order (a,b,c)")
        ->delimiter(',')
        // One list an occurrence (a repeated option adds to it): the file named after it is
        // never taken for a variable.
        ->allow_extra_args(false)
        ->take_all();
    command.add_flag("--labels", showing.labels,
                     "Show value labels instead of the values they label");
    // Both words are accepted whichever is the default. Other values, including ISO in capitals,
    // are refused while parsing.
    command
        .add_option("--dates", showing.dates,
                    datesAsDates
                        ? "numbers: show date and time variables as the numbers the file holds, "
                          "not as ISO 8601 (2024-03-15 13:45:00) as head does"
                        : "iso: write date and time variables as ISO 8601 (2024-03-15 "
                          "13:45:00), not as the numbers the file holds")
        ->check(CLI::IsMember({"iso", "numbers"}));
}

} // namespace lumetra::cli
