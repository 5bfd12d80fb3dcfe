#include "LumetraCore/table/DataTable.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::runCommand;
using testing::shellQuoted;

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A question about a few variables reads only their columns (and those its rows are chosen and
// weighted by), and one about some rows spools only the rows its condition keeps; what it prints
// and writes is, byte for byte, what it prints and writes when the whole file is read. A
// condition and a sort may name variables the question does not show, and a condition may name
// a value label (a Stata file keeps its labels after its rows).
TEST(Projection, AQuestionAboutSomeVariablesOrRowsAnswersAsOverTheWholeFile) {
    const char* fixtures[] = {"dictionary.sav", "mixed.zsav", "mixed-118.dta", "mixed.sas7bdat",
                              "mixed-v8.xpt",   "mixed.por",  "dates.sav"};
    for (const char* fixture : fixtures) {
        const auto table = DataTable::open(testing::fixture(fixture));
        const std::vector<Variable>& variables = table->variables();
        ASSERT_GE(variables.size(), 3u) << fixture;
        const std::string first = variables.front().name;
        const std::string second = variables[1].name;
        const std::string last = variables.back().name;
        std::string number = first;
        std::string labelled = "missing(" + first + ")";
        for (const Variable& variable : variables) {
            if (variable.isNumeric()) {
                number = variable.name;
            }
            for (const auto& [value, label] : variable.labels) {
                // A missing value meets no comparison.
                const bool missing =
                    value.starts_with('.') ||
                    variable.isMissing(variable.isNumeric() ? Cell::number(std::stod(value))
                                                            : Cell::text(value));
                if (!missing) {
                    labelled = variable.name + " == \"" + label + "\"";
                }
            }
        }
        testing::ScratchDirectory folder;
        const std::string file = testing::quotedFixture(fixture);
        const std::string where = shellQuoted("!missing(" + last + ")");
        const std::vector<std::string> questions = {
            "head " + file + " --variables " + last + "," + first + " -n 5",
            "head " + file + " --variables " + second + " --where " + where + " --sort -" + first,
            "stats " + file + " " + number,
            "stats " + file + " " + number + " --where " + where + " --json",
            "freq " + file + " " + second + " --where " + where,
            "convert " + file + " -o OUT.csv --variables " + second + "," + first + " --where " +
                where + " --sort " + last,
            "convert " + file + " -o OUT.parquet --variables " + number + " --where " + where,
            "convert " + file + " -o OUT.dta --variables " + first + "," + second,
            "head " + file + " --where " + shellQuoted(labelled),
            "head " + file + " --variables " + last + " --where " + shellQuoted(labelled) +
                " --sort " + second,
            "stats " + file + " --where " + shellQuoted("!(" + labelled + ")"),
            "freq " + file + " " + first + " " + last + " --where " +
                shellQuoted(labelled + " | missing(" + last + ")"),
            "head " + file + " --where " +
                shellQuoted("missing(" + first + ") & !missing(" + first + ")"),
            "convert " + file + " -o OUT.json --where " + where,
        };
        for (const std::string& question : questions) {
            std::vector<std::string> answers;
            for (const char* reading : {"", " --read-all-columns --read-all-rows"}) {
                std::string command = question + reading;
                const std::size_t out = command.find("OUT.");
                std::filesystem::path written;
                if (out != std::string::npos) {
                    const std::size_t end = command.find(' ', out);
                    written = folder / (std::string(reading).empty() ? "some" : "all");
                    written += command.substr(out + 3, end - out - 3);
                    command.replace(out, end - out, shellQuoted(written.string()));
                }
                auto result = runCommand(cliCommand(command));
                std::string answer = std::to_string(result.status) + "\n" + result.standardOutput +
                                     "\n" + result.standardError;
                if (!written.empty()) {
                    // A Stata file says when it was written: its rows and dictionary speak.
                    answer +=
                        written.extension() == ".dta"
                            ? runCommand(cliCommand("head -n 100 " + shellQuoted(written.string())))
                                  .standardOutput
                            : contentsOf(written);
                    std::string shown = written.filename().string();
                    for (std::size_t at = answer.find(shown); at != std::string::npos;
                         at = answer.find(shown)) {
                        answer.replace(at, shown.size(), "OUT");
                    }
                }
                answers.push_back(answer);
            }
            EXPECT_EQ(answers[0], answers[1]) << fixture << ": " << question;
            EXPECT_TRUE(answers[0].starts_with("0\n")) << fixture << ": " << question << "\n"
                                                       << answers[0];
        }
    }
}

// A Stata file cut inside its value labels, whose dictionary alone does not open, opens with
// --partial for the rows it has, as it does over the whole file.
TEST(Projection, AFileCutInItsLabelsOpensWithPartial) {
    testing::ScratchDirectory folder;
    const std::string whole = contentsOf(testing::fixture("mixed-118.dta"));
    const auto cut = folder / "cut.dta";
    testing::writeFile(cut, whole.substr(0, whole.size() - 1));
    const std::string file = shellQuoted(cut.string());
    for (const std::string& question :
         {"head " + file + " --partial --variables s --where " + shellQuoted("b == 1"),
          "stats " + file + " --partial l"}) {
        const auto some = runCommand(cliCommand(question));
        const auto all = runCommand(cliCommand(question + " --read-all-columns --read-all-rows"));
        EXPECT_EQ(some.status, 0) << question << "\n" << some.standardError;
        EXPECT_EQ(some.standardOutput, all.standardOutput) << question;
        EXPECT_EQ(some.standardError, all.standardError) << question;
    }
}

// A mistake in a question about some variables or rows is said from the file's dictionary,
// before any row is read, exactly as it is said over the whole file.
TEST(Projection, AMistakeIsSaidAsOverTheWholeFile) {
    const std::string file = testing::quotedFixture("dictionary.sav");
    const std::string questions[] = {
        "head " + file + " --where " + shellQuoted("nosuch > 1"),
        "head " + file + " --variables nosuch",
        "head " + file + " --variables own_car --sort nosuch",
        "stats " + file + " own_car --where " + shellQuoted("own_car == \"Maybe\""),
        "freq " + file + " own_car --weight nosuch",
        "convert " + file + " -o /dev/null --to csv --variables own_car,nosuch",
        "convert " + file + " -o /dev/null --to csv --variables own_car,own_car",
        "convert " + file + " -o /dev/null --variables own_car --where " + shellQuoted("wt >"),
    };
    for (const std::string& question : questions) {
        const auto some = runCommand(cliCommand(question));
        const auto all = runCommand(cliCommand(question + " --read-all-columns --read-all-rows"));
        EXPECT_NE(some.status, 0) << question;
        EXPECT_EQ(some.status, all.status) << question;
        EXPECT_EQ(some.standardOutput, all.standardOutput) << question;
        EXPECT_EQ(some.standardError, all.standardError) << question;
    }
}

} // namespace
} // namespace lumetra
