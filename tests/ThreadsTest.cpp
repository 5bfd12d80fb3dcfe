#include "LumetraCore/compare/RowComparison.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "SmallTables.h"
#include "TestSupport.h"
#include "helper/ParseSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>

namespace lumetra {
namespace {

// The parse hands rows to the encoder thread in batches; what arrives must be every row, once,
// in order.
TEST(Threads, ParseAndEncoderThreadHandRowsOver) {
    orvo::FileHandle input(::open(testing::fixture("many-rows.sav").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(input.isOpen());
    RowSpool spool(orvo::temporaryDirectory());
    TableDictionary dictionary =
        helper::parseSource(input.descriptor(), SourceFormat::spss, "many-rows.sav", spool, {})
            .dictionary;
    DataTable table("many-rows.sav", std::move(dictionary), std::move(spool));
    ASSERT_EQ(table.rowCount(), 20000);
    for (std::int64_t i = 0; i < table.rowCount(); i += 997) {
        EXPECT_EQ(table.row(i).at(2), Cell::text("row " + std::to_string(i)));
    }
}

// The grid, the statistics and an export read one table at the same time.
TEST(Threads, GridStatisticsAndExportShareATable) {
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    testing::ScratchDirectory folder;
    std::thread exporter([&] { TableExport::write(*table, TableFormat::csv, folder / "out.csv"); });
    std::thread statistics([&] { EXPECT_EQ(table->summary(1).n, 20000); });
    for (std::int64_t i = 0; i < table->rowCount(); i += 13) {
        EXPECT_EQ(table->row(i).at(0), Cell::number(static_cast<double>(i)));
    }
    exporter.join();
    statistics.join();
    EXPECT_GT(std::filesystem::file_size(folder / "out.csv"), 100000u);
}

// The figures of many columns of many rows are finished on several threads, and a comparison by
// key reads both files' keys side by side: the results are those of one thread's work.
TEST(Threads, ColumnFiguresAndKeysAreFoundSideBySide) {
    testing::ScratchDirectory folder;
    std::vector<Cell> ids;
    std::vector<Cell> values;
    for (int i = 0; i < 70000; ++i) {
        ids.push_back(Cell::number(i));
        values.push_back(Cell::number((i * 7919) % 1000 / 10.0));
    }
    auto table = testing::makeTable(folder, {{"id", ids}, {"x", values}, {"y", values}});
    const std::size_t columns[] = {0, 1, 2};
    const auto together = table->statistics(columns);
    for (const std::size_t column : columns) {
        const std::size_t one[] = {column};
        EXPECT_EQ(table->statistics(one).front(), together[column]);
    }
    ComparisonOptions byId;
    byId.key = {"id"};
    const TableComparison comparison = compareTables(*table, *table, byId);
    EXPECT_TRUE(comparison.same());
    EXPECT_EQ(comparison.matchedRows, 70000);
}

} // namespace
} // namespace lumetra
