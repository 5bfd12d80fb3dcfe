#pragma once

#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/model/StatisticalFormat.h"
#include "LumetraCore/model/TableDictionary.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

// One file to stack, as its dictionary tells it.
struct AppendSource {
    // How the plan and the source variable name it: its file name, or the path as given where
    // two files share a name.
    std::string name;
    TableDictionary dictionary;
};

struct AppendOptions {
    // Numbers and texts under one name make the numbers texts instead of refusing the append.
    bool textWins = false;
    // A variable of this name tells each row's file; empty for none.
    std::string sourceVariable = {};
    // The source variable as codes 1, 2, … labelled with the files' names (for the packages'
    // files, whose users tabulate codes), else as the names themselves.
    bool sourceAsCodes = false;
    // Names in another case are one variable (SPSS, SAS and the SQL engines read them so), or
    // two (Stata tells them apart).
    bool namesIgnoreCase = true;
};

// The options as a target asks for them: a Stata file tells "age" from "AGE", every other
// target does not; SPSS's and Stata's files tell a row's file by labelled codes, which their
// users tabulate, every other format by the file's name. No package: a text format or Parquet.
AppendOptions optionsForTarget(AppendOptions chosen, std::optional<StatisticalFormat> target);

// What the plan tells about one variable or about the files as a whole.
enum class AppendFindingKind : std::uint8_t {
    absent,          // a file has no such variable: missing in its rows
    widened,         // texts declared narrower in one file than in another
    labelConflict,   // one code, two value labels: the first kept
    missingValues,   // other missing-value definitions: the first kept
    variableLabel,   // other variable labels: the first kept
    nameCase,        // the same name in another case, taken as one variable
    datesAndNumbers, // a date in one file, a plain number in another
    numbersAsTexts,  // number and text under one name, the numbers made texts (asked for)
    numbersAndTexts, // number and text under one name: refused
    weightDropped,   // the files do not weigh their rows by the same variable
    repeatedFile,    // one file given more than once
};

struct AppendFinding {
    AppendFindingKind kind;
    // The stacked variable it is about; empty for the files as a whole.
    std::string variable;
    // What was found, where, and what is done about it, as one sentence.
    std::string sentence;
};

// How one file's cells reach a stacked variable.
struct PartColumn {
    // Its column in that file; none where the file lacks the variable (missing in its rows).
    std::optional<std::size_t> column;
    // Its numbers are written as their texts (--text-wins).
    bool numbersAsTexts = false;
    // Its dates move into the stacked variable's package.
    std::optional<DateConversion> date;

    friend bool operator==(const PartColumn&, const PartColumn&) = default;
};

// Where a stacked variable comes from.
struct VariableOrigin {
    // The file it first appears in, which gives its dictionary entry; none for the source
    // variable, which no file has.
    std::optional<std::size_t> firstFile;
    // One entry a file, in the files' order.
    std::vector<PartColumn> parts;
};

// The whole stacking, decided from the files' dictionaries before a row is read.
struct AppendPlan {
    std::vector<std::string> files;
    // The stacked table's dictionary: its variables in the order of first appearance (the
    // source variable last), their merged value labels in sets, the first file's details.
    TableDictionary dictionary;
    // One a variable of the dictionary.
    std::vector<VariableOrigin> origins;
    std::vector<AppendFinding> findings;
    // The source variable's column, when asked for.
    std::optional<std::size_t> sourceColumn;
    // Why the files cannot be stacked as asked (a number and a text under one name), each a
    // clause; empty when they can.
    std::vector<std::string> refusals;

    // The sentence that refuses the stacking, empty when it may go ahead.
    std::string refusal() const;
    // Whether the files' dictionaries agree: nothing found at all.
    bool agrees() const { return findings.empty(); }
};

// Matches the files' variables by name and reconciles their dictionaries: texts take the widest
// declared width; value labels merge, the first file's label kept for a code labelled otherwise
// later; labels, formats, missing values and layout from the first file that has them; the
// weight only when every file weighs by it. A number and a text under one name are a refusing
// finding unless options.textWins.
AppendPlan planAppend(std::span<const AppendSource> sources, const AppendOptions& options = {});

// The declared width of a text variable's format (A20, %20s, $20.), in bytes; none for a number
// or a format that gives none.
std::optional<std::uint32_t> declaredTextWidth(const Variable& variable);

} // namespace lumetra
