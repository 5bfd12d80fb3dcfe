/*
 * These tests write codebook pages into a scratch folder, read them back as one string and search
 * it, so the exact HTML around a figure is part of what they check. Two helpers narrow the search,
 * first to one variable's section and then to one statistic's row in it. The library tests call
 * Codebook::write directly, while the last test runs the command line and also looks at exit
 * statuses and messages.
 */
#include "LumetraCore/codebook/Codebook.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/model/StatisticRounding.h"
#include "LumetraCore/table/DataTable.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <regex>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// Cuts out one variable's section without its closing tag, or gives an empty string if the page
// has none. Positions count from 1 in page order. The quote after the number keeps a search for v1
// from matching v10.
std::string sectionOf(const std::string& page, std::size_t position) {
    std::string anchor = "<section class=\"variable\" id=\"v";
    anchor += std::to_string(position);
    anchor += "\">";
    const std::size_t start = page.find(anchor);
    if (start == std::string::npos) {
        return {};
    }
    return page.substr(start, page.find("</section>", start) - start);
}

// Returns the cell of the first row headed by the name. The name goes into the pattern as it is,
// so brackets or dots in it would act as regex syntax. Without a match, "(none)" makes the
// comparison fail with a readable value.
std::string statisticShown(const std::string& section, const std::string& name) {
    std::smatch match;
    const std::regex row("<tr><th>" + name + "</th><td class=\"n\">([^<]*)</td>");
    return std::regex_search(section, match, row) ? match[1].str() : std::string("(none)");
}

std::string percentOf(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", roundedPercent(percent));
    return text;
}

// The page's figures are the ones freq and stats print: each statistic as stats rounds it, and
// each value's weighted count, rows and percentages as freq gives them, under the file's weight.
TEST(Codebook, ItsFiguresAreThoseOfFreqAndStats) {
    ScratchDirectory folder;
    const auto table = DataTable::open(testing::fixture("dictionary.sav"));
    ASSERT_TRUE(table->fileWeight());
    Codebook::write(*table, folder / "book.html");
    const std::string page = testing::readFile(folder / "book.html");

    // The expected figures are computed from the table, not written as constants. Every column is
    // asked for in file order, so statistics[column] and variables()[column] belong to the same
    // variable.
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < table->variables().size(); ++i) {
        columns.push_back(i);
    }
    const auto statistics = table->statistics(columns, {}, nullptr, table->fileWeight());
    for (const std::size_t column : columns) {
        const Variable& variable = table->variables()[column];
        SCOPED_TRACE(variable.name);
        const std::string section = sectionOf(page, column + 1);
        ASSERT_FALSE(section.empty());
        if (variable.isNumeric()) {
            const Summary& summary = statistics[column].summary;
            EXPECT_EQ(statisticShown(section, "N"), std::to_string(summary.n));
            EXPECT_EQ(statisticShown(section, "Mean"), statisticText(*summary.mean));
            EXPECT_EQ(statisticShown(section, "SD"), statisticText(*summary.sd));
            EXPECT_EQ(statisticShown(section, "Median"), statisticText(*summary.median));
            EXPECT_EQ(statisticShown(section, "Maximum"), statisticText(*summary.max));
        }
        for (const FrequencyRow& row : statistics[column].frequencies.rows) {
            // Both must be empty to skip: an unlabelled value of a variable that has labels is
            // still expected, with an empty label cell.
            if (row.label.empty() && variable.labels.empty()) {
                continue; // a variable without labels lists its values only in its chart
            }
            // Rebuilding the whole row in column order makes a right figure in the wrong column
            // fail too. The label goes in unescaped, so the fixture's labels must not hold
            // characters such as & or <, which the page writes as entities.
            std::string line = "<td class=\"name\">" + row.value.displayText() + "</td><td>" +
                               row.label + "</td><td class=\"n\">" +
                               amountText(*row.weightedCount) + "</td><td class=\"n\">" +
                               std::to_string(row.count) + "</td><td class=\"n\">" +
                               percentOf(row.percent) + "</td>";
            EXPECT_NE(section.find(line), std::string::npos) << line;
        }
    }
    // The rows the weight leaves out are said, as freq and stats say them.
    EXPECT_EQ(statisticShown(sectionOf(page, 3), "Rows without a usable weight"), "3");
    // A labelled value no row holds is listed with nothing counted.
    EXPECT_NE(sectionOf(page, 3).find("<td class=\"name\">1</td><td>Very unhappy</td><td "
                                      "class=\"n\">0</td><td class=\"n\">0</td>"),
              std::string::npos);
    EXPECT_NE(page.find("Lumetra field test, wave 3"), std::string::npos);
    EXPECT_NE(page.find("Weights make the sample match the census of 2021."), std::string::npos);
    EXPECT_NE(page.find("$brands"), std::string::npos);
}

// Texts from a file are text on the page, never markup, and the page fetches and runs nothing.
TEST(Codebook, TextsFromTheFileAreNeverMarkup) {
    ScratchDirectory folder;
    std::vector<Cell> values;
    std::vector<Cell> texts;
    // q1 runs 0, 1, 2, 0, 1, 2, so both labelled values occur and 2 has no label; remark
    // alternates between a tag and a bare ampersand.
    for (int i = 0; i < 6; ++i) {
        values.push_back(Cell::number(i % 3));
        texts.push_back(Cell::text(i % 2 == 0 ? "<img src=x onerror=alert(1)>" : "a & b"));
    }
    const auto table =
        testing::makeTable(folder, {{"q1",
                                     values,
                                     false,
                                     {},
                                     {{0, "<script>alert('label')</script>"}, {1, "\"quoted\""}},
                                     "",
                                     "<b>bold</b> label"},
                                    {"remark", texts, true}});
    Codebook::write(*table, folder / "book.html");
    const std::string page = testing::readFile(folder / "book.html");
    // "http:" is not in this list because the SVG namespace address begins with it; that address
    // is checked on its own below.
    for (const char* markup : {"<script", "<img", "<b>", "https:", "url(", "@import"}) {
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    }
    // The escaped text still contains src=x and onerror=, so those words alone cannot be banned.
    // The pattern asks for a real < with no > before the attribute, which text between tags does
    // not give.
    EXPECT_FALSE(std::regex_search(page, std::regex("<[a-z][^>]*\\s(src|onerror|onload)=")));
    // The only address is the name SVG's elements belong to.
    const std::regex address("https?:[^\"]*");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), address);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(it->str(), "http://www.w3.org/2000/svg");
    }
    // The absence checks above would also pass if the texts were dropped from the page; these show
    // that they are present in escaped form.
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;label&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;bold&lt;/b&gt; label"), std::string::npos);
    EXPECT_NE(page.find("a &amp; b"), std::string::npos);
    // Links go to the page's own entries only.
    std::smatch match;
    const std::regex link("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str().rfind("#v", 0), 0u) << (*it)[1].str();
    }
}

// Labelled values that never occur stand among the values that do, in value order (2 before
// 10), the missing codes after them all.
TEST(Codebook, ValuesThatNeverOccurStandInValueOrder) {
    ScratchDirectory folder;
    std::vector<std::pair<double, std::string>> labels;
    for (int code = 1; code <= 12; ++code) {
        std::string label = "code ";
        label += std::to_string(code);
        labels.emplace_back(code, label);
    }
    // 10 occurs twice, 3 and 99 once each, and one cell is missing. 99 has no label, and the other
    // ten labelled codes occur in no row.
    const std::vector<Cell> values = {Cell::number(10), Cell::number(3), Cell::missing("."),
                                      Cell::number(10), Cell::number(99)};
    const auto table = testing::makeTable(folder, {{"q", values, false, {}, labels}});
    Codebook::write(*table, folder / "book.html");
    // The section needs a named string because the regex iterators point into it; over a temporary
    // they would dangle.
    const std::string section = sectionOf(testing::readFile(folder / "book.html"), 1);
    std::vector<std::string> order;
    const std::regex value("<td class=\"name\">([^<]*)</td>");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), value);
         it != std::sregex_iterator(); ++it) {
        order.push_back((*it)[1].str());
    }
    // Sorted as text, 10, 11 and 12 would stand before 2. 99 comes from the data alone and still
    // takes its place by value.
    const std::vector<std::string> expected = {"1", "2",  "3",  "4",  "5",  "6", "7", "8",
                                               "9", "10", "11", "12", "99", ".", "."};
    EXPECT_EQ(order, expected); // the last "." is the missing values' own table
    EXPECT_NE(section.find("<td class=\"name\">99</td><td></td><td class=\"n\">1</td>"),
              std::string::npos);
    EXPECT_NE(section.find("no label"), std::string::npos);
}

// What the view shows is what the codebook describes: its variables, its rows, its weight.
TEST(Codebook, ItDescribesTheViewsRowsVariablesAndWeight) {
    ScratchDirectory folder;
    const auto table = DataTable::open(testing::fixture("dictionary.sav"));
    ExportOptions options;
    View view = View::of(*table);
    // Indexes count from 0 in file order, so 3 is income and 1 is region. Putting 3 first makes a
    // page that kept the file's order fail. Section ids follow the place in the view, which is why
    // there is a v1 and a v2 but no v3.
    view.columns = {3, 1};
    view.weight = std::nullopt;
    options.view = view;
    options.rows =
        std::make_shared<const std::vector<std::int64_t>>(std::vector<std::int64_t>{0, 2, 4, 6});
    CodebookSource source;
    source.condition = "region == 1";
    Codebook::write(*table, folder / "book.html", options, source);
    const std::string page = testing::readFile(folder / "book.html");
    EXPECT_NE(page.find("4 of 12 rows where region == 1"), std::string::npos);
    EXPECT_NE(page.find("2 of 11 variables"), std::string::npos);
    EXPECT_NE(page.find("none (the file weights by \u201Cwt\u201D)"), std::string::npos);
    EXPECT_NE(sectionOf(page, 1).find("income"), std::string::npos); // in the view's order
    EXPECT_NE(sectionOf(page, 2).find("region"), std::string::npos);
    EXPECT_TRUE(sectionOf(page, 3).empty());
    EXPECT_EQ(statisticShown(sectionOf(page, 1), "N"), "4");
}

// A codebook that fails or is stopped leaves the destination as it was.
TEST(Codebook, AFailedOrStoppedCodebookLeavesTheDestinationAsItWas) {
    ScratchDirectory folder;
    const auto table = DataTable::open(testing::fixture("dictionary.sav"));
    testing::writeFile(folder / "book.html", "before");
    // The stop is requested before the call, so the outcome does not depend on timing.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(Codebook::write(*table, folder / "book.html", {}, {}, {}, stop.get_token()),
                 OperationCancelled);
    EXPECT_EQ(testing::readFile(folder / "book.html"), "before");
    try {
        Codebook::write(*table, folder / "no folder" / "book.html");
        ADD_FAILURE() << "a page in a missing folder was written";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("book.html"), std::string::npos) << error.what();
    }
    // The destination is the file the table was opened from. Other tests read the same fixture, so
    // a write that went through would spoil their input too.
    EXPECT_THROW(Codebook::write(*table, testing::fixture("dictionary.sav")), std::exception);
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::quotedFixture;
using testing::runCommand;
using testing::shellQuoted;

// The command line's codebook: the options other commands take, standard output when it is no
// terminal, and its mistakes said in sentences.
TEST(CodebookCommand, TakesTheViewOptionsAndWritesAPageOrSaysWhyNot) {
    ScratchDirectory folder;
    const std::string page = shellQuoted((folder / "book.html").string());
    // income,region is the same choice and order as columns 3 and 1 in the view test, so the same
    // counts are expected.
    auto chosen =
        runCommand(cliCommand("codebook " + quotedFixture("dictionary.sav") + " -o " + page +
                              " --where 'region == 1' --variables income,region "
                              "--weight none"));
    ASSERT_EQ(chosen.status, 0) << chosen.standardError;
    const std::string html = testing::readFile(folder / "book.html");
    EXPECT_NE(html.find("4 of 12 rows where region == 1"), std::string::npos);
    EXPECT_NE(html.find("2 of 11 variables"), std::string::npos);

    auto piped = runCommand(cliCommand("codebook " + quotedFixture("dictionary.sav") + " -o -"));
    ASSERT_EQ(piped.status, 0) << piped.standardError;
    EXPECT_EQ(piped.standardOutput.rfind("<!DOCTYPE html>", 0), 0u);

    // script runs the command on a pseudo-terminal, so its standard output counts as a terminal,
    // and /dev/null takes the transcript. The command is quoted again because it goes through a
    // second shell as the one argument of -c.
    auto onTerminal = runCommand(
        "script -qec " +
        shellQuoted(cliCommand("codebook " + quotedFixture("dictionary.sav") + " -o -")) +
        " /dev/null");
    EXPECT_NE(onTerminal.standardOutput.find("A codebook is an HTML page, not text for a "
                                             "terminal"),
              std::string::npos)
        << onTerminal.standardOutput;
    EXPECT_EQ(onTerminal.standardOutput.find("<!DOCTYPE"), std::string::npos);

    // A misspelt variable gives status 2, while the refused write below gives 1. This run names
    // the page written at the start, so the final comparison shows that the mistake left it alone.
    auto mistake = runCommand(cliCommand("codebook " + quotedFixture("dictionary.sav") + " -o " +
                                         page + " --where 'regio == 1'"));
    EXPECT_EQ(mistake.status, 2);
    EXPECT_NE(mistake.standardError.find("did you mean \u201Cregion\u201D"), std::string::npos)
        << mistake.standardError;
    auto ownFile = runCommand(cliCommand("codebook " + quotedFixture("dictionary.sav") + " -o " +
                                         quotedFixture("dictionary.sav")));
    EXPECT_EQ(ownFile.status, 1);
    EXPECT_EQ(testing::readFile(folder / "book.html"), html); // a failed page changes nothing
}

} // namespace
} // namespace lumetra
