#include "GuiTestSupport.h"
#include "LumetraDirect/window/AppendDialog.h"
#include "LumetraDirect/window/Lumetra.h"
#include "SmallTables.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace lumetra::app {
namespace {

using testing::TestWindow;
using testing::waitUntil;

using lumetra::testing::numberCells;

std::vector<Cell> texts(std::initializer_list<const char*> values) {
    std::vector<Cell> cells;
    for (const char* value : values) {
        cells.push_back(Cell::text(value));
    }
    return cells;
}

// File ▸ Append Files…: the plan shows first, in the order the files were chosen (which the
// dialog changes), and refuses a
// number that is a text elsewhere until its numbers are made texts; the result opens in the
// window, labelled by its file when asked, or is written, and a failed write leaves the
// destination as it was.
TEST(Append, ThePlanComesFirstThenTheWindowOrAFile) {
    lumetra::testing::ScratchDirectory folder;
    lumetra::testing::makeTable(folder, {{"id", numberCells({1, 2})}}, "wave10.sav");
    lumetra::testing::makeTable(folder, {{"id", numberCells({3})}}, "wave2.sav");
    lumetra::testing::makeTable(folder, {{"id", texts({"R4"}), true}}, "extra.sav");
    TestWindow window;
    const auto path = [&](const char* name) {
        return QString::fromStdString((folder / name).string());
    };
    window.panels->filesToOpen = {path("wave10.sav"), path("wave2.sav"), path("extra.sav")};
    window->appendFiles();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->appendShown(); }));
    AppendDialog& dialog = *window->appendShown();
    const auto order = [&] {
        QStringList shown;
        for (int row = 0; row < dialog.fileList().count(); ++row) {
            shown.push_back(dialog.fileList().item(row)->text());
        }
        return shown.join(u' ').toStdString();
    };
    EXPECT_EQ(order(), "1. wave10.sav 2. wave2.sav 3. extra.sav");
    // extra.sav first, then wave2.sav, then wave10.sav.
    dialog.moveFile(2, -1);
    dialog.moveFile(1, -1);
    dialog.moveFile(2, -1);
    EXPECT_EQ(order(), "1. extra.sav 2. wave2.sav 3. wave10.sav");
    EXPECT_FALSE(dialog.openButton().isEnabled());
    dialog.textWinsBox().setChecked(true);
    EXPECT_TRUE(dialog.openButton().isEnabled());
    dialog.sourceBox().setChecked(true);
    QTest::mouseClick(&dialog.openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->state().table; }));
    const DataTable& table = *window->state().table;
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.row(0)[0], Cell::text("R4")); // extra.sav, then wave2.sav, then wave10.sav
    EXPECT_EQ(table.row(3)[0], Cell::text("2"));
    EXPECT_EQ(table.variables()[1].labels.at("3"), "wave10.sav");
    EXPECT_EQ(table.source(), "extra.sav + 2 more files");
    EXPECT_TRUE(window->appendShown() == nullptr || !window->appendShown()->isVisible());

    // Written to a file instead; then a destination that is one of the files is refused and
    // stays as it was.
    window.panels->filesToOpen = {path("wave10.sav"), path("wave2.sav")};
    window->appendFiles();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->appendShown(); }));
    window.panels->saveAs = path("both.csv");
    QTest::mouseClick(&window->appendShown()->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy; }));
    std::ifstream written(folder / "both.csv");
    std::string csv(std::istreambuf_iterator<char>(written), {});
    std::erase(csv, '\r');
    EXPECT_NE(csv.find("id\n1\n2\n3\n"), std::string::npos) << csv; // in the order chosen
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("\u201Cboth.csv\u201D is written"))
        << window->statusBar()->currentMessage().toStdString();

    const auto before = std::filesystem::file_size(folder / "wave2.sav");
    window->appendFiles();
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && window->appendShown(); }));
    window.panels->saveAs = path("wave2.sav");
    QTest::mouseClick(&window->appendShown()->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->state().busy && !window.alerts.isEmpty(); }));
    EXPECT_EQ(window.alerts.back().toStdString(),
              "Cannot write \u201Cwave2.sav\u201D: it is one of the files being appended.");
    EXPECT_EQ(std::filesystem::file_size(folder / "wave2.sav"), before);
    EXPECT_EQ(window->state().table->rowCount(), 4); // the table shown stays
    EXPECT_TRUE(window->appendShown() && window->appendShown()->isVisible()); // and the plan
}

} // namespace
} // namespace lumetra::app
