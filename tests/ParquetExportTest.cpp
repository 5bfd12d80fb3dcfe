// Parquet files: read back by DuckDB, an independent reader, with every cell, its type, the row
// groups' statistics and the dictionary in the metadata; and the writer's own layout rules.
#include "LumetraCore/convert/DateConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/parquet/ParquetFileWriter.h"
#include "LumetraCore/table/TableDescription.h"
#include "OrvoKit/FileHandle.h"
#include "SmallTables.h"
#include "TestSupport.h"
#include "tools/SourceWriter.h"

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <simdjson.h>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// Holds what the Node script printed about one file, as text throughout, so that a test compares
// strings and turns them into numbers only where it has to. An empty optional stands for a null. A
// row's cells stand in the order of the columns, and the tests rely on the same index for both; a
// chunk is a map from DuckDB's field names, such as "stats_min_value", to their texts. Metadata is
// looked up by key and labels by column name.
struct ParquetRead {
    std::vector<std::pair<std::string, std::string>> columns; // name, DuckDB's type
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<std::map<std::string, std::optional<std::string>>> chunks;
    std::map<std::string, std::string> metadata;
    std::map<std::string, std::string> labels;
};

// Takes a JSON null or a JSON string and nothing else: value() throws on a bare number, so the
// script has to print its numbers as strings.
std::optional<std::string> textOrNull(simdjson::dom::element value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return std::string(std::string_view(value.get_string().value()));
}

ParquetRead readWithDuckDb(const std::filesystem::path& file) {
    const std::string readers = LUMETRA_TEST_READERS_DIR;
    // A missing reader fails the test instead of skipping it. The function returns a value, so
    // GoogleTest's ASSERT macros cannot be used in it: the failure is recorded and an empty result
    // handed back, and callers must check its sizes before they index into it.
    if (!std::filesystem::exists(readers + "/node_modules/@duckdb/node-api")) {
        ADD_FAILURE() << "DuckDB's reader is not installed in " << readers
                      << ": scripts/test installs it (scripts/install-test-readers).";
        return {};
    }
    // The script's standard output has to be the JSON document and nothing more, as it is parsed
    // whole below. Paths go through shellQuoted because the command is one string for a shell.
    auto result = testing::runCommand(
        "node " + testing::shellQuoted(LUMETRA_TEST_SOURCE_DIR "/read_parquet.mjs") + " " +
        testing::shellQuoted(readers) + " " + testing::shellQuoted(file.string()));
    if (result.status != 0) {
        ADD_FAILURE() << result.standardError;
        return {};
    }
    // The DOM's objects, arrays and string views point into the parser's own memory, so the parser
    // has to live until the last of them is used. What is returned has been copied into strings.
    simdjson::dom::parser parser;
    simdjson::dom::object document = parser.parse(result.standardOutput).get_object().value();
    ParquetRead read;
    const simdjson::dom::array columns = document["columns"].get_array().value();
    for (simdjson::dom::element column : columns) {
        const simdjson::dom::object fields = column.get_object().value();
        read.columns.emplace_back(std::string_view(fields["name"].get_string().value()),
                                  std::string_view(fields["type"].get_string().value()));
    }
    const simdjson::dom::array rows = document["rows"].get_array().value();
    for (simdjson::dom::element row : rows) {
        auto& cells = read.rows.emplace_back();
        const simdjson::dom::array values = row.get_array().value();
        for (simdjson::dom::element cell : values) {
            cells.push_back(textOrNull(cell));
        }
    }
    const simdjson::dom::array chunks = document["chunks"].get_array().value();
    for (simdjson::dom::element chunk : chunks) {
        auto& fields = read.chunks.emplace_back();
        const simdjson::dom::object object = chunk.get_object().value();
        for (const simdjson::dom::key_value_pair field : object) {
            fields[std::string(field.key)] = textOrNull(field.value);
        }
    }
    // Both members are objects of the same shape, so one loop fills two maps, picked by the
    // member's name. Their values must be strings, since the optional is dereferenced without a
    // null of its own to stand for.
    for (const char* member : {"metadata", "labels"}) {
        const simdjson::dom::object object = document[member].get_object().value();
        for (const simdjson::dom::key_value_pair field : object) {
            (std::string_view(member) == "labels" ? read.labels
                                                  : read.metadata)[std::string(field.key)] =
                *textOrNull(field.value);
        }
    }
    return read;
}

// The cell as DuckDB should show it: null for every missing value, a date as the day (and time)
// it stands for, a number as itself (compared as a double).
std::optional<std::string> expectedText(const Variable& variable, const Cell& cell,
                                        std::string_view type) {
    // Asked before the cell's kind, because a user-missing value is still an ordinary number or
    // text in the cell and would otherwise be expected back as such.
    if (cell.isMissingCode() || variable.isMissing(cell)) {
        return std::nullopt;
    }
    if (!cell.isNumber()) {
        return cell.string();
    }
    const double value = *cell.numberValue();
    // Brings the source's date count to SPSS's seconds, so that one set of display kinds serves
    // SPSS, Stata and SAS files alike. A variable that needs no conversion yields none and keeps
    // its value.
    const auto toSpss = dateConversion(variable, StatisticalFormat::sav);
    const double seconds = toSpss ? toSpss->apply(value) : value;
    using Kind = DateDisplay::Kind;
    // The branch follows the type DuckDB reported, not the variable's format: this function says
    // how a value looks in the column as written, and whether that type was the right one is
    // checked by the caller's table of types.
    if (type == "DATE") {
        return dateText(seconds, {Kind::spssDate});
    }
    if (type == "TIMESTAMP") {
        // To the millisecond (the fixtures hold no finer), as DuckDB shows it: no trailing zeros.
        std::string text = dateText(seconds, {Kind::spssDateTime, 3}).value();
        // The three decimals protect the seconds: "13:45:00.000" shrinks to "13:45:00." and then
        // loses its point, while "13:45:00.100" ends as "13:45:00.1". On a text without decimals
        // the same erase would eat the zeros of the seconds.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    if (type == "TIME") {
        // A SAS time of day is taken from the raw value and wrapped into one day, so 90000 seconds
        // is expected as 3600, one o'clock. Other times use the converted seconds unwrapped.
        return dateText(dateDisplayOf(variable.format, variable.formatFamily).kind ==
                                Kind::sasTimeOfDay
                            ? std::fmod(value, 86400)
                            : seconds,
                        {Kind::spssTime});
    }
    return cell.displayText();
}

// The ASSERT leaves only this helper, not the test that called it, so a cell that is null on one
// side is reported and the caller goes on to the next one.
void expectSameNumberOrText(const std::optional<std::string>& read,
                            const std::optional<std::string>& expected, std::string_view type,
                            const std::string& where) {
    ASSERT_EQ(read.has_value(), expected.has_value()) << where;
    if (!read) {
        return;
    }
    // Two writers may spell one number differently, as "3" and "3.0", so numeric types are parsed
    // first. The comparison is then exact, with no tolerance: an export must not change a double.
    // from_chars also ignores the locale.
    if (type == "DOUBLE" || type == "INTEGER" || type == "BIGINT") {
        double a = 0;
        double b = 0;
        std::from_chars(read->data(), read->data() + read->size(), a);
        std::from_chars(expected->data(), expected->data() + expected->size(), b);
        EXPECT_EQ(a, b) << where << ": " << *read << " against " << *expected;
    } else {
        EXPECT_EQ(*read, *expected) << where;
    }
}

// Takes each fixture through the whole path: open, write as Parquet, read with DuckDB, then
// compare with the opened table. An empty list of types leaves only the types unchecked; names,
// labels, cells and the dictionary are compared for those fixtures too.
TEST(ParquetExport, DuckDbReadsEveryFixtureWithItsTypesValuesAndDictionary) {
    struct Case {
        const char* fixture;
        std::map<std::string, std::string> types; // some columns' DuckDB types
    };
    const Case cases[] = {
        {"mixed-plain.sav", {}},
        {"open-ranges.sav", {}},
        {"dates.sav", {{"day", "DATE"}, {"stamp", "TIMESTAMP"}, {"answer", "INTEGER"}}},
        {"dates.dta", {}},
        {"mixed-118.dta", {{"b", "INTEGER"}, {"l", "INTEGER"}, {"f", "DOUBLE"}, {"s", "VARCHAR"}}},
        {"mixed.sas7bdat", {{"DAY", "DATE"}, {"STAMP", "TIMESTAMP"}}},
        {"dictionary.sav",
         {{"id", "INTEGER"}, {"income", "DOUBLE"}, {"comment", "VARCHAR"}, {"wt", "DOUBLE"}}},
        {"no-rows.sav", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDirectory folder;
        auto table = DataTable::open(testing::fixture(c.fixture));
        const auto file = folder / "read.parquet";
        TableExport::write(*table, TableFormat::parquet, file);
        const ParquetRead read = readWithDuckDb(file);
        // Must stop the case on a mismatch, because the loops below use one index for the read
        // columns and the table's variables.
        ASSERT_EQ(read.columns.size(), table->variables().size());
        for (std::size_t i = 0; i < read.columns.size(); ++i) {
            EXPECT_EQ(read.columns[i].first, table->variables()[i].name);
            if (auto type = c.types.find(read.columns[i].first); type != c.types.end()) {
                EXPECT_EQ(read.columns[i].second, type->second) << type->first;
            }
            // Each column chunk holds its column's label: a file without rows has none.
            const std::string& label = table->rowCount() > 0 ? table->variables()[i].label : "";
            // A column without a label may be absent from the map, and counts as having an empty
            // one.
            EXPECT_EQ(read.labels.contains(read.columns[i].first)
                          ? read.labels.at(read.columns[i].first)
                          : std::string(),
                      label);
        }
        ASSERT_EQ(read.rows.size(), static_cast<std::size_t>(table->rowCount()));
        for (std::int64_t row = 0; row < table->rowCount(); ++row) {
            const std::vector<Cell> cells = table->row(row);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // DuckDB's type serves twice, first to form the expected text and then to choose
                // between comparing numbers and comparing texts.
                const auto& [name, type] = read.columns[i];
                expectSameNumberOrText(read.rows[row][i],
                                       expectedText(table->variables()[i], cells[i], type), type,
                                       name + " row " + std::to_string(row));
            }
        }
        // Compared as a whole string, so the JSON in the file must match byte for byte what the
        // opened table gives, including the order of its members.
        EXPECT_EQ(read.metadata.at("lumetra.dictionary"), tableDescriptionJson(*table));
    }
}

// A %tc value counts milliseconds from 1960 whatever its display shows: as a TIME, every day
// but the first was lost.
// Dictionaries at the bit widths' edges (1 entry needs 0 bits, 2 one, 256 eight, 257 nine, 5,000
// thirteen, 70,000 seventeen), beside a number column with nulls, over two row groups for the
// largest: DuckDB reads every cell back, and each text chunk is numbered.
// Dictionaries of each width its indices are packed in, each with the nulls of every pattern
// among its texts (a user-missing text is null): the indices and the definition levels that
// skip the nulls are two runs of the hybrid, which must agree row for row.
TEST(ParquetExport, DictionariesOfEveryWidthReadBack) {
    ScratchDirectory folder;
    // A pattern decides from the row and the number of rows whether the text is null. The lambdas
    // capture nothing, which is what lets them become plain function pointers. The flag says
    // whether a dictionary can be demanded of the text chunks.
    struct Nulls {
        const char* name;
        bool (*isNull)(int row, int rows);
        bool everyChunkHasValues;
    };
    const Nulls patterns[] = {
        {"none", [](int, int) { return false; }, true},
        {"every third", [](int row, int) { return row % 3 == 0; }, true},
        // A row group of nulls only has no value to number.
        {"all but the last", [](int row, int rows) { return row != rows - 1; }, false},
        {"all", [](int, int) { return true; }, false},
    };
    for (const int entries : {1, 2, 256, 257, 5000, 70000}) {
        for (const Nulls& nulls : patterns) {
            // Two rows for each entry, and at least 16. Rows 2v and 2v + 1 hold the same value and
            // at most one of them is divisible by three, so even with every third text null each
            // entry still occurs and the dictionary keeps its intended size.
            const int rows = std::max(16, 2 * entries);
            testing::ColumnSpec text{
                .name = "t", .cells = {}, .isText = true, .missingTexts = {"NA"}};
            testing::ColumnSpec number{"n", {}};
            for (int i = 0; i < rows; ++i) {
                // Each value twice in a row, so that a chunk's first texts are not mostly new.
                text.cells.push_back(Cell::text(
                    nulls.isNull(i, rows) ? "NA" : "value " + std::to_string((i / 2) % entries)));
                // A third of the numbers are null whatever the text's pattern is, so the two
                // columns of a row group generally carry different definition levels.
                number.cells.push_back(i % 3 == 0 ? Cell::missing(".") : Cell::number(i));
            }
            // The name holds the size but not the pattern, so the four patterns of one size write
            // to the same paths in turn. The table is gone at the end of each round, before the
            // next one reuses them.
            const std::string name = "d" + std::to_string(entries);
            auto table = testing::makeTable(folder, {text, number}, name + ".sav");
            const auto file = folder / (name + ".parquet");
            TableExport::write(*table, TableFormat::parquet, file);
            const ParquetRead read = readWithDuckDb(file);
            const std::string told = std::to_string(entries) + " entries, nulls " + nulls.name;
            ASSERT_EQ(read.rows.size(), static_cast<std::size_t>(rows)) << told;
            for (int i = 0; i < rows; ++i) {
                if (nulls.isNull(i, rows)) {
                    // ASSERT, not EXPECT: at 70000 entries there are 140000 rows, and one shifted
                    // index would otherwise print a failure for nearly each of them.
                    ASSERT_FALSE(read.rows[i][0].has_value()) << told << ", row " << i;
                } else {
                    ASSERT_EQ(read.rows[i][0], "value " + std::to_string((i / 2) % entries))
                        << told << ", row " << i;
                }
                // For the numbers only the nulls are compared here; their values are covered by
                // the fixtures' test.
                ASSERT_EQ(read.rows[i][1].has_value(), i % 3 != 0) << told << ", row " << i;
            }
            for (const auto& chunk : read.chunks) {
                if (chunk.at("path_in_schema") == "t" && nulls.everyChunkHasValues) {
                    EXPECT_NE(chunk.at("encodings")->find("RLE_DICTIONARY"), std::string::npos)
                        << told << ": " << *chunk.at("encodings");
                }
            }
        }
    }
}

// The display format shows hours, minutes and seconds alone, yet the column must become a
// TIMESTAMP: choosing the type by what is displayed would give a TIME and lose the date.
TEST(ParquetExport, AStataClockShownAsATimeOfDayIsStillAMoment) {
    ScratchDirectory folder;
    const auto source = folder / "clock.dta";
    {
        // The inner block ends the writer's life before the file is opened for reading. Variables
        // are added before begin, whose count of 2 matches the two rows inserted after it, and
        // finish comes last.
        tools::SourceWriter file(source, tools::SourceKind::stata118);
        auto* stamp = file.addVariable("stamp", READSTAT_TYPE_DOUBLE, 0, "", "%tcHH:MM:SS");
        file.begin(2);
        // The first value is 2026129500 seconds: 23450 whole days from 1960 reach 2024-03-15, and
        // the 49500 left over are 13:45:00. The second lies a day and a quarter of an hour later.
        for (double milliseconds : {2026129500000.0, 2026216800000.0}) {
            file.beginRow();
            file.insertDouble(stamp, milliseconds);
            file.endRow();
        }
        file.finish();
    }
    const auto file = folder / "clock.parquet";
    TableExport::write(*DataTable::open(source), TableFormat::parquet, file);
    const ParquetRead read = readWithDuckDb(file);
    ASSERT_EQ(read.columns.size(), 1u);
    EXPECT_EQ(read.columns[0].second, "TIMESTAMP");
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0], "2024-03-15 13:45:00");
    EXPECT_EQ(read.rows[1][0], "2024-03-16 14:00:00");
}

TEST(ParquetExport, MissingCodesAreNullAndKeptBesideTheValues) {
    ScratchDirectory folder;
    // The second variable already has the name that the codes of "q1" would take, which forces the
    // writer to find another. In "took", 90000 is past the 86400 seconds of a day and -5 lies
    // before its start, while 0 and 3600 fit a TIME.
    auto table = testing::makeTable(
        folder, {{.name = "q1",
                  .cells = {Cell::number(3), Cell::number(-9), Cell::missing("."), Cell::number(-8),
                            Cell::number(-9)},
                  .missingRanges = {{-9, -8}},
                  .labels = {{3, "Often"}, {-9, "Refused"}}},
                 {.name = "q1_missing",
                  .cells = {Cell::number(1), Cell::number(2), Cell::number(3), Cell::number(4),
                            Cell::number(5)}},
                 // Durations a Parquet TIME cannot hold travel with the codes too.
                 {.name = "took",
                  .cells = {Cell::number(3600), Cell::number(90000), Cell::number(-5),
                            Cell::missing("."), Cell::number(0)},
                  .format = "TIME8"}});
    const auto file = folder / "codes.parquet";
    ExportOptions options;
    // The view has to be set before its presentation is changed, as it is an optional that starts
    // empty.
    options.target = ParquetOptions{.missingCodeColumns = true};
    options.view = View::of(*table);
    options.view->presentation.valueLabels = true;
    ConversionReport report =
        TableExport::write(*table, TableFormat::parquet, file, {}, {}, options);
    const ParquetRead read = readWithDuckDb(file);
    ASSERT_EQ(read.columns.size(), 6u);
    // Labels shown; a codes column for each number column, its name made unique.
    EXPECT_EQ(read.columns[0], (std::pair<std::string, std::string>{"q1", "VARCHAR"}));
    EXPECT_EQ(read.columns[2], (std::pair<std::string, std::string>{"took", "TIME"}));
    // The three variables come first, then their codes columns in the same order. The plain name
    // is taken by a real variable, so the codes of "q1" get the suffix "_2", and that variable's
    // own codes column becomes "q1_missing_missing".
    EXPECT_EQ(read.columns[3].first, "q1_missing_2");
    EXPECT_EQ(read.columns[4].first, "q1_missing_missing");
    EXPECT_EQ(read.columns[5].first, "took_missing");
    // Being missing outweighs having a label: -9 is labelled "Refused" but is read as null here,
    // and its code appears in the codes column instead.
    const std::vector<std::optional<std::string>> values = {"Often", std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt};
    // A system-missing cell is null in both columns, as it has no code to keep; so is the code of
    // a cell with a valid value.
    const std::vector<std::optional<std::string>> codes = {std::nullopt, "-9", std::nullopt, "-8",
                                                           "-9"};
    const std::vector<std::optional<std::string>> times = {"01:00:00", std::nullopt, std::nullopt,
                                                           std::nullopt, "00:00:00"};
    const std::vector<std::optional<std::string>> timeCodes = {std::nullopt, "90000", "-5",
                                                               std::nullopt, std::nullopt};
    for (std::size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(read.rows[row][0], values[row]) << row;
        EXPECT_EQ(read.rows[row][3], codes[row]) << row;
        EXPECT_EQ(read.rows[row][2], times[row]) << row;
        EXPECT_EQ(read.rows[row][5], timeCodes[row]) << row;
    }
    // Counts cells by code: -9 occurs twice in "q1" and the others once. System-missing cells are
    // not counted, and the second variable has no entry because none of its values is missing.
    EXPECT_EQ(read.metadata.at("lumetra.missing"),
              R"({"q1":{"-8":1,"-9":2},"took":{"-5":1,"90000":1}})");
    EXPECT_NE(conversionReportText(report).find(
                  "\u201Cq1\u201D: user-missing values are null, their codes kept in the metadata "
                  "(\u201Clumetra.missing\u201D) (3 cells)"),
              std::string::npos)
        << conversionReportText(report);
}

// Moments to the microsecond as their numbers' shortest texts give them (a double's 0.1 of a
// second is 0.100000381 at this size), and a date's time of day, which a DATE drops, told.
TEST(ParquetExport, MomentsAreExactAndADaysTimeIsNotDroppedSilently) {
    ScratchDirectory folder;
    // The last 49500 seconds are 13 hours and 45 minutes, so taking them away below gives midnight
    // of the same day. Only one of the two DATE cells then holds a time, which is why the report
    // must say 1 cell.
    const double quarterToTwo = 13929889500; // 2024-03-15 13:45:00 in SPSS's seconds
    auto table = testing::makeTable(
        folder, {{.name = "stamp",
                  .cells = {Cell::number(quarterToTwo + 0.1), Cell::number(-0.5)},
                  .format = "DATETIME23.2"},
                 {.name = "day",
                  .cells = {Cell::number(quarterToTwo), Cell::number(quarterToTwo - 49500)},
                  .format = "DATE11"}});
    const auto file = folder / "moments.parquet";
    ConversionReport report = TableExport::write(*table, TableFormat::parquet, file);
    const ParquetRead read = readWithDuckDb(file);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0], "2024-03-15 13:45:00.1");
    // Half a second before SPSS's zero, 1582-10-14 00:00, falls on the day before. Cutting the
    // negative number toward zero instead of rounding it down would give the wrong day or second.
    EXPECT_EQ(read.rows[1][0], "1582-10-13 23:59:59.5");
    EXPECT_EQ(read.rows[0][1], "2024-03-15");
    EXPECT_EQ(read.rows[1][1], "2024-03-15");
    EXPECT_NE(conversionReportText(report).find(
                  "\u201Cday\u201D: dates that hold a time of day are written as their day: a "
                  "Parquet DATE has no time (1 cell)"),
              std::string::npos)
        << conversionReportText(report);
}

// The writer's own rules, on rows it is given directly: row groups cut at the limit (each
// written on a second thread while the next gathers), each chunk's least and greatest value
// and nulls, texts numbered in a dictionary or, when they seldom repeat, written as they are.
TEST(ParquetWriterThreads, RowGroupsWrittenBesideTheNextCarryTheirOwnStatistics) {
    ScratchDirectory folder;
    const auto path = folder / "groups.parquet";
    for (parquet::Compression compression :
         {parquet::Compression::zstd, parquet::Compression::snappy, parquet::Compression::none}) {
        SCOPED_TRACE(parquet::compressionName(compression));
        // The three compressions write to one path, so O_TRUNC is needed to drop the bytes of the
        // round before.
        orvo::FileHandle output(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(output.isOpen());
        using parquet::PhysicalType;
        // The callback captures the output by reference, so the handle is declared before the
        // writer and closed only after finish. Its ASSERT returns from the callback alone. The
        // limit on held bytes, 64 MiB, is far above what 5000 of these short rows take, so it is
        // the row limit that cuts the groups.
        parquet::ParquetFileWriter writer(
            [&](std::string_view bytes) {
                ASSERT_EQ(orvo::writeAllTo(output.descriptor(), std::as_bytes(std::span(bytes))),
                          0);
            },
            {{"n", PhysicalType::int32},
             {"x", PhysicalType::float64},
             {"word", PhysicalType::byteArray, parquet::LogicalType::string},
             {"unique", PhysicalType::byteArray, parquet::LogicalType::string}},
            compression, {.rowsPerGroup = 5000, .heldBytesPerGroup = 64 << 20});
        // Each column gets exactly one value or null before endRow, which keeps the columns the
        // same length.
        for (int row = 0; row < 12000; ++row) {
            writer.column(0).addInt32(row);
            if (row % 7 == 0) {
                writer.column(1).addNull();
            } else {
                // Row 0 is null and row 2 holds 1.0, so the negative zero of row 1 is the least
                // value of the first group.
                writer.column(1).addDouble(row == 1 ? -0.0 : row * 0.5);
            }
            writer.column(2).addText(row % 3 == 0 ? "alpha" : "beta");
            // Adding 100000 keeps the digits at six, so the order of the texts is the order of the
            // rows and a group's least and greatest ids can be read off its first and last row.
            writer.column(3).addText("id-" + std::to_string(100000 + row));
            writer.endRow();
        }
        // The last 2000 rows never reach the limit, so finish has to write them as a group of
        // their own before the file can be closed.
        writer.finish({{"key", "value"}}, "test");
        output.close();

        const ParquetRead read = readWithDuckDb(path);
        ASSERT_EQ(read.rows.size(), 12000u);
        EXPECT_EQ(read.rows[7][1], std::nullopt);
        EXPECT_EQ(read.rows[11999][3], "id-111999");
        EXPECT_EQ(read.metadata.at("key"), "value");
        ASSERT_EQ(read.chunks.size(), 12u); // 5000 + 5000 + 2000 rows, 4 columns each
        // Relies on the chunks being listed group by group, with the four columns in schema order:
        // group 2, column 3 is chunk 11, the last.
        const auto chunk = [&](std::size_t group, std::size_t column) {
            return read.chunks.at(group * 4 + column);
        };
        EXPECT_EQ(chunk(2, 0).at("row_group_num_rows"), "2000");
        EXPECT_EQ(chunk(1, 0).at("stats_min_value"), "5000");
        EXPECT_EQ(chunk(1, 0).at("stats_max_value"), "9999");
        EXPECT_EQ(chunk(0, 1).at("stats_null_count"), "715"); // 0, 7, … 4998
        // Row 4999 is the group's last and not a multiple of 7, so its 4999 * 0.5 is present and
        // is the greatest value.
        EXPECT_EQ(chunk(0, 1).at("stats_max_value"), "2499.5");
        EXPECT_EQ(chunk(0, 2).at("stats_min_value"), "alpha");
        EXPECT_EQ(chunk(0, 2).at("stats_max_value"), "beta");
        // Two words over 5000 rows are worth numbering, while the ids never repeat, so their chunk
        // must show no RLE_DICTIONARY. The plain RLE in both is the encoding of the definition
        // levels.
        EXPECT_EQ(chunk(0, 2).at("encodings"), "PLAIN, RLE, RLE_DICTIONARY");
        EXPECT_EQ(chunk(2, 3).at("encodings"), "PLAIN, RLE");
        EXPECT_EQ(chunk(2, 3).at("stats_min_value"), "id-110000");
        EXPECT_EQ(chunk(2, 3).at("stats_max_value"), "id-111999");
        const std::map<parquet::Compression, std::string> codecs = {
            {parquet::Compression::zstd, "ZSTD"},
            {parquet::Compression::snappy, "SNAPPY"},
            {parquet::Compression::none, "UNCOMPRESSED"}};
        EXPECT_EQ(chunk(0, 0).at("compression"), codecs.at(compression));
    }
}

TEST(ParquetExportCli, WritesToStandardOutputAndRefusesOptionsOfOtherFormats) {
    ScratchDirectory folder;
    const auto file = folder / "piped.parquet";
    // Standard output has no extension to tell the format by, so --to names it. The shell's
    // redirection makes it a file, not a terminal, and the binary bytes are let through.
    auto piped = testing::runCommand(testing::cliCommand(
        "convert " + testing::quotedFixture("dates.sav") +
        " -o - --to parquet --compression snappy > " + testing::shellQuoted(file.string())));
    ASSERT_EQ(piped.status, 0) << piped.standardError;
    const ParquetRead read = readWithDuckDb(file);
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0][1], "2024-03-15 13:45:00");

    // The dictionary in the metadata is the written file's: its variables, in their order, and
    // its rows; a set of variables left out goes too.
    const auto subset = folder / "subset.parquet";
    // The variables are asked for as brand2 before id, and the names checked below must keep that
    // order.
    auto chosen = testing::runCommand(testing::cliCommand(
        "convert " + testing::quotedFixture("dictionary.sav") + " -o " +
        testing::shellQuoted(subset.string()) + " --variables brand2,id --where 'id <= 3'"));
    ASSERT_EQ(chosen.status, 0) << chosen.standardError;
    // Copies the text out, because the result of the read is a temporary that is gone after this
    // statement.
    const std::string dictionary = readWithDuckDb(subset).metadata.at("lumetra.dictionary");
    simdjson::dom::parser parser;
    const simdjson::dom::element document = parser.parse(dictionary).value();
    EXPECT_EQ(std::int64_t(document["rows"].get_int64().value()), 3);
    const simdjson::dom::array variables = document["variables"].get_array().value();
    std::vector<std::string> names;
    for (simdjson::dom::element variable : variables) {
        names.emplace_back(std::string_view(variable["name"].get_string().value()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"brand2", "id"}));
    EXPECT_EQ(dictionary.find("responseSets"), std::string::npos) << dictionary;
    EXPECT_NE(dictionary.find("Wave 3 of the Lumetra field test."), std::string::npos);

    // The option itself is refused for a CSV file, even with the value none, and the exit status
    // is 2 as for the refusals on a terminal below.
    auto refused = testing::runCommand(testing::cliCommand(
        "convert " + testing::quotedFixture("dates.sav") + " -o " +
        testing::shellQuoted((folder / "x.csv").string()) + " --compression none"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.standardError.find(
                  "--compression and --missing-codes are for Parquet files (.parquet)."),
              std::string::npos)
        << refused.standardError;

    // On a terminal (script(1) gives the command one), Parquet's bytes are refused as the other
    // binary formats' are; a text format is written.
    for (const auto& [format, status] : {std::pair{"parquet", 2}, std::pair{"xlsx", 2},
                                         std::pair{"dta", 2}, std::pair{"csv", 0}}) {
        // The same fixture goes to "-" in four formats, so that the format alone decides between
        // status 2 and 0.
        const std::string command = testing::cliCommand(
            "convert " + testing::quotedFixture("dates.sav") + " -o - --to " + format);
        // With -e, script hands back the command's own exit status, and -q keeps its start and end
        // messages out. The transcript goes to /dev/null. The command's standard error goes to the
        // same terminal as its output, so the refusal is looked for in standardOutput.
        auto onTerminal =
            testing::runCommand("script -qec " + testing::shellQuoted(command) + " /dev/null");
        EXPECT_EQ(onTerminal.status, status) << format << ": " << onTerminal.standardOutput;
        if (status == 2) {
            EXPECT_NE(onTerminal.standardOutput.find("is not text for a terminal"),
                      std::string::npos)
                << format << ": " << onTerminal.standardOutput;
        }
    }
}

} // namespace
} // namespace lumetra
