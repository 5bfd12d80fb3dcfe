#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/helper/HelperProcess.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/TemporaryDirectory.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace {

// In the child: files may not grow past `limit` bytes, and writing past it fails with EFBIG
// (the helper inherits both).
void limitFileSize(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fileSize{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
}

bool isEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_empty(folder);
}

TEST(FaultInjection, FullDiskWhileSpoolingFailsTheOpen) {
    std::string message = testing::runInChild([] {
        limitFileSize(100000);
        DataTable::open(testing::fixture("many-rows.sav"));
        return std::string("opened");
    });
    EXPECT_EQ(message, "Cannot read \u201Cmany-rows.sav\u201D: its rows do not fit in the "
                       "temporary folder \u201C" +
                           orvo::temporaryDirectory().string() + "\u201D: File too large.");
}

TEST(FaultInjection, FullDiskWhileExportingLeavesTheDestinationAlone) {
    auto table = DataTable::open(testing::fixture("many-rows.sav"));
    testing::ScratchDirectory folder;
    testing::ScratchDirectory temporary;
    // The same cause reads the same for every target.
    for (TableFormat format : allTableFormats) {
        const std::string name = "out." + std::string(rawValue(format));
        const auto destination = folder / name;
        testing::writeFile(destination, "precious");
        std::string message = testing::runInChild([&] {
            ::setenv("TMPDIR", temporary.path().c_str(), 1);
            // Below the size of each export, the workbook's deflated worksheets included.
            limitFileSize(20000);
            TableExport::write(*table, format, destination);
            return std::string("exported");
        });
        // The sentence says which folder was full: the temporary one, not the destination's.
        EXPECT_EQ(message, "Cannot write \u201C" + name +
                               "\u201D through the temporary folder \u201C" +
                               temporary.path().string() + "\u201D: File too large.")
            << rawValue(format);
        EXPECT_EQ(testing::readFile(destination), "precious");
        EXPECT_TRUE(isEmptyFolder(temporary.path())) << "staging left behind";
    }
}

TEST(FaultInjection, UnwritableDestinationFolder) {
    auto table = DataTable::open(testing::fixture("no-rows.sav"));
    // A folder others may read but not write; the child drops root's privileges if it has them,
    // since root ignores permissions.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumetra-locked-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::filesystem::path locked = pattern;
    const auto& formats = allTableFormats;
    for (TableFormat format : formats) {
        const auto destination = locked / ("out." + std::string(rawValue(format)));
        testing::writeFile(destination, "precious");
        ASSERT_EQ(::chmod(destination.c_str(), 0644), 0);
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    // The writer of SPSS, Stata and SAS transport files is a program of its own, and the build
    // folder may be private to its owner: the unprivileged child runs a copy it can reach.
    const std::filesystem::path helper = locked / "helper" / "lumetra-helper";
    std::filesystem::create_directory(helper.parent_path());
    std::filesystem::copy_file(defaultHelperExecutable(), helper);
    ASSERT_EQ(::chmod(helper.parent_path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
    ExportOptions options;
    options.helper.executable = helper;
    for (TableFormat format : formats) {
        const std::string name = "out." + std::string(rawValue(format));
        std::string message = testing::runInChild([&] {
            if (::geteuid() == 0 && ::setuid(65534) != 0) {
                return std::string("cannot drop privileges");
            }
            ::setenv("TMPDIR", "/tmp", 1);
            TableExport::write(*table, format, locked / name, {}, {}, options);
            return std::string("exported");
        });
        EXPECT_EQ(message, "Cannot write \u201C" + name + "\u201D: Permission denied.");
        EXPECT_EQ(testing::readFile(locked / name), "precious");
    }
    std::filesystem::remove_all(locked);
}

} // namespace
} // namespace lumetra
