/*
 * Exports small fixture tables to destinations other than a plain new file: the source under
 * several paths, a device, a pipe, a folder, symbolic links and an open descriptor. Each test
 * works in its own scratch folder, opens a table, exports it and then inspects what is on disk,
 * because a refusal must also leave the destination as it was. Refusals are compared by their full
 * message, which names the path as the caller gave it, not the file it resolves to.
 */
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// Turns the outcome into text, so one comparison covers both the refusal and its wording: a write
// that goes through yields "written", which matches no expected message. Only OrvoError is caught;
// another exception escapes and fails the test.
std::string refusal(const DataTable& table, const std::filesystem::path& destination) {
    try {
        TableExport::write(table, TableFormat::csv, destination);
        return "written";
    } catch (const orvo::OrvoError& error) {
        return error.what();
    }
}

// An export never replaces its own source, whatever path reaches it, and so never loses it.
TEST(ExportDestination, TheSourceItselfIsRefusedThroughAnyPath) {
    ScratchDirectory folder;
    const auto source = folder / "s.sav";
    std::filesystem::copy_file(testing::fixture("mixed-plain.sav"), source);
    std::filesystem::create_directory(folder / "sub");
    // A hard link shares the source's inode under a path of its own, so comparing resolved paths
    // would not reveal it as the source.
    std::filesystem::create_hard_link(source, folder / "hard.sav");
    std::filesystem::create_symlink(source, folder / "link.sav");
    const std::string before = testing::readFile(source);
    auto table = DataTable::open(source);
    for (const auto& [path, name] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {source, "s.sav"},
             {folder / "sub" / ".." / "s.sav", "s.sav"},
             {folder / "hard.sav", "hard.sav"},
             {folder / "link.sav", "link.sav"}}) {
        EXPECT_EQ(refusal(*table, path),
                  "Cannot write \u201C" + name + "\u201D: it is the file being converted.");
    }
    EXPECT_EQ(testing::readFile(source), before);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.sav"));
}

TEST(ExportDestination, DevicesAndPipesAreRefusedUntouched) {
    ScratchDirectory folder;
    // Nothing reads this pipe, so a blocking open for writing would wait for ever; the refusal has
    // to come before such an open.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    auto table = DataTable::open(testing::fixture("no-rows.sav"));
    EXPECT_EQ(refusal(*table, "/dev/null"),
              "Cannot write \u201Cnull\u201D: it is not a regular file.");
    EXPECT_EQ(refusal(*table, folder / "pipe"),
              "Cannot write \u201Cpipe\u201D: it is not a regular file.");
    EXPECT_EQ(refusal(*table, folder.path()), "Cannot write \u201C" +
                                                  folder.path().filename().string() +
                                                  "\u201D: it is not a regular file.");
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // lstat looks at the entry itself; a rename over the pipe would show here as a regular file.
    ASSERT_EQ(::lstat((folder / "pipe").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A link stays a link: the file it points to gets the export, in that file's own folder.
TEST(ExportDestination, ASymbolicLinkKeepsPointingAtTheReplacedFile) {
    ScratchDirectory folder;
    std::filesystem::create_directory(folder / "real");
    testing::writeFile(folder / "real" / "out.csv", "old");
    // A relative target counts from the link's own folder, not from the working directory.
    // chained.csv leads to relative.csv and from there to real/out.csv, so the export has two
    // links to follow.
    std::filesystem::create_symlink("real/out.csv", folder / "relative.csv");
    std::filesystem::create_symlink(folder / "relative.csv", folder / "chained.csv");
    std::filesystem::create_symlink(folder / "real" / "new.csv", folder / "dangling.csv");
    auto table = DataTable::open(testing::fixture("no-rows.sav"));

    TableExport::write(*table, TableFormat::csv, folder / "chained.csv");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "chained.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "relative.csv"));
    EXPECT_EQ(testing::readFile(folder / "real" / "out.csv"), "\xEF\xBB\xBFx,y\r\n");

    TableExport::write(*table, TableFormat::csv, folder / "dangling.csv");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling.csv"));
    EXPECT_EQ(testing::readFile(folder / "real" / "new.csv"), "\xEF\xBB\xBFx,y\r\n");
}

TEST(ExportDestination, StreamsTextToAnOpenDescriptor) {
    ScratchDirectory folder;
    auto table = DataTable::open(testing::fixture("no-rows.sav"));
    for (TableFormat format : {TableFormat::csv, TableFormat::xlsx}) {
        const auto path = folder / ("stream." + std::string(rawValue(format)));
        orvo::FileHandle output(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(output.isOpen());
        TableExport::writeToStream(*table, format, output.descriptor());
        // The extra byte shows that the descriptor is still open and stands at the end of the
        // export, so the file must equal a normal export plus "!".
        EXPECT_EQ(::write(output.descriptor(), "!", 1), 1) << "the stream was closed";
        TableExport::write(*table, format, folder / ("file." + std::string(rawValue(format))));
        EXPECT_EQ(testing::readFile(path),
                  testing::readFile(folder / ("file." + std::string(rawValue(format)))) + "!");
    }
}

} // namespace
} // namespace lumetra
