/*
 * Checks that a staging folder disappears with its object, and that the sweep for leftovers
 * removes a folder only when its owner has ended. The owner's process id is part of the folder's
 * name, so the tests build names from ids in known states: a reaped child, this process and its
 * parent.
 */
#include "LumetraCore/export/StagingDirectory.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// A process id that belonged to a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the stdio buffers the child copied from the test program.
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The child is reaped by now; as a zombie it would still hold its id.
    return child;
}

// An empty rest gives the bare prefix up to the last dash, for starts_with checks.
std::string stagingName(pid_t owner, const char* rest = "0F5E-AB") {
    return "lumetra-work-" + std::to_string(owner) + "-" + rest;
}

TEST(StagingDirectory, IsPrivateNamedByItsOwnerAndRemovedWithItsContents) {
    testing::ScratchDirectory temporary;
    fs::path made;
    {
        StagingDirectory staging(temporary.path());
        made = staging.path();
        EXPECT_TRUE(made.filename().string().starts_with(stagingName(::getpid(), "")));
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        std::ofstream(made / "sheet.xml") << "<x/>";
    }
    // The folder held a file, so its removal has to be recursive.
    EXPECT_FALSE(fs::exists(made));
}

// What a start sweeps away: the work of a process that was killed, nothing else.
TEST(StagingDirectory, OnlyFoldersOfEndedOwnersAreSwept) {
    testing::ScratchDirectory temporary;
    const pid_t ended = endedProcess();
    const fs::path orphan = temporary / stagingName(ended);
    fs::create_directories(orphan / "inner");
    std::ofstream(orphan / "inner" / "export.xlsx") << "half a workbook";
    const fs::path running = temporary / stagingName(::getpid());
    fs::create_directory(running);
    // The parent is alive but is not this process, so comparing owners with getpid() alone would
    // wrongly sweep its folder.
    const fs::path parent = temporary / stagingName(::getppid());
    fs::create_directory(parent);
    const fs::path fileNamedLikeOne = temporary / stagingName(ended, "file");
    std::ofstream(fileNamedLikeOne) << "not a folder";
    const fs::path elsewhere = temporary / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "keep") << "keep";
    // The link carries an ended owner's name; a sweep that followed it would delete
    // elsewhere/keep.
    const fs::path linkNamedLikeOne = temporary / stagingName(ended, "link");
    fs::create_directory_symlink(elsewhere, linkNamedLikeOne);
    // Near misses: an owner that is no number, no part after the owner, an owner that would read
    // as -5, and another prefix.
    const fs::path unlikeOurs[] = {temporary / "lumetra-work-x-1", temporary / "lumetra-work-12",
                                   temporary / "lumetra-work--5-1", temporary / "Converted 1234"};
    for (const fs::path& folder : unlikeOurs) {
        fs::create_directory(folder);
    }

    EXPECT_EQ(removeOrphanedStagingDirectories(temporary.path()), 1u);
    EXPECT_FALSE(fs::exists(orphan));
    for (const fs::path& kept : {running, parent, fileNamedLikeOne, elsewhere / "keep"}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(linkNamedLikeOne));
    for (const fs::path& folder : unlikeOurs) {
        EXPECT_TRUE(fs::exists(folder)) << folder;
    }
    // A folder that does not exist counts as nothing to sweep, not as an error.
    EXPECT_EQ(removeOrphanedStagingDirectories(temporary / "missing"), 0u);
}

} // namespace
} // namespace lumetra
