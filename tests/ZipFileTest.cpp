/*
 * Packs small scratch files into zip archives with ZipFile::write and checks the outcome from
 * outside. Successful archives are read back through libarchive, an independent reader, and
 * compared as a list of names and contents, so order counts too. The failure tests compare the
 * exact sentence of the error thrown for a missing source, an unopenable destination and a file
 * that cannot grow. That last case runs in a child process, which hands its result back as a
 * string.
 */
#include "OrvoKit/ZipFile.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "TestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvo {
namespace {

using lumetra::testing::ScratchDirectory;

struct ReadEntry {
    std::string name;
    std::string content;
    // Lets whole vectors be compared in one EXPECT_EQ: same length, same order, same names and
    // bytes.
    bool operator==(const ReadEntry&) const = default;
};

// Reads the archive back with libarchive's reader: names, contents, in archive order.
std::vector<ReadEntry> readArchive(const std::filesystem::path& file) {
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  &archive_read_free);
    archive_read_support_format_zip(reader.get());
    EXPECT_EQ(archive_read_open_filename(reader.get(), file.c_str(), 65536), ARCHIVE_OK);
    std::vector<ReadEntry> entries;
    archive_entry* header = nullptr;
    // Any result but ARCHIVE_OK ends the loop, end of archive and errors alike, so a truncated
    // archive shows up as missing entries in the caller's comparison.
    while (archive_read_next_header(reader.get(), &header) == ARCHIVE_OK) {
        ReadEntry entry{archive_entry_pathname(header), ""};
        EXPECT_EQ(archive_entry_filetype(header), static_cast<unsigned>(AE_IFREG));
        char buffer[8192];
        la_ssize_t count;
        // Zero marks the end of the entry and a negative count an error; the cast below is reached
        // only with a positive count.
        while ((count = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            entry.content.append(buffer, static_cast<std::size_t>(count));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

TEST(ZipFile, PacksEntriesInOrderWithExactNamesAndContents) {
    ScratchDirectory folder;
    std::string large(200000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        // 7919 % 26 is 15, so the letters step by 15 (a, p, e, ...) and repeat every 26 bytes.
        large[i] = static_cast<char>('a' + (i * 7919) % 26);
    }
    lumetra::testing::writeFile(folder / "large", large);
    lumetra::testing::writeFile(folder / "empty", "");
    lumetra::testing::writeFile(folder / "small", "<Types/>");
    // The names are not in sorted order and differ from the source files' names, so sorting the
    // entries or naming them after their sources would fail the comparison.
    std::vector<ZipEntry> entries{{"xl/worksheets/sheet1.xml", folder / "large"},
                                  {"[Content_Types].xml", folder / "small"},
                                  {"docs/empty.txt", folder / "empty"}};
    ZipFile::write(entries, folder / "out.zip");
    EXPECT_EQ(readArchive(folder / "out.zip"),
              (std::vector<ReadEntry>{{"xl/worksheets/sheet1.xml", large},
                                      {"[Content_Types].xml", "<Types/>"},
                                      {"docs/empty.txt", ""}}));
}

TEST(ZipFile, EmptyListGivesAnEmptyArchive) {
    ScratchDirectory folder;
    ZipFile::write({}, folder / "empty.zip");
    EXPECT_TRUE(readArchive(folder / "empty.zip").empty());
    EXPECT_GT(std::filesystem::file_size(folder / "empty.zip"), 0u);
}

TEST(ZipFile, MissingSourceIsThePlatformsErrorAfterEarlierEntries) {
    ScratchDirectory folder;
    lumetra::testing::writeFile(folder / "first", "first");
    try {
        // The first entry is readable, so the failure comes with the archive already begun; the
        // message names the entry, not the source path.
        ZipFile::write({{"a.xml", folder / "first"}, {"b.xml", folder / "gone"}},
                       folder / "out.zip");
        FAIL() << "packed a missing file";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_STREQ(error.what(),
                     "Cannot read workbook part \u201Cb.xml\u201D: No such file or directory.");
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "out.zip"));
}

TEST(ZipFile, UnopenableDestinationIsReported) {
    ScratchDirectory folder;
    try {
        // With no entries to read, only opening the destination can fail.
        ZipFile::write({}, folder / "missing" / "out.zip");
        FAIL() << "opened a destination in a missing folder";
    } catch (const OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot open output file.");
    }
}

// The write runs in a child process whose files may not grow past `limit` bytes, so the disk
// "fills up" part way through.
std::string failureUnderFileSizeLimit(const std::vector<ZipEntry>& entries,
                                      const std::filesystem::path& destination, rlim_t limit) {
    return lumetra::testing::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
        // Limits belong to the whole process, and an unprivileged process cannot raise a lowered
        // hard limit again.
        rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ZipFile::write(entries, destination);
        return std::string("no failure");
    });
}

TEST(ZipFile, FullDiskEndsTheWriteWithItsSentence) {
    ScratchDirectory folder;
    std::string noise(1 << 20, '\0');
    std::uint64_t state = 12345;
    for (char& c : noise) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of this generator repeat after short periods.
        c = static_cast<char>(state >> 56); // incompressible, so the archive grows as fast
    }
    // Written by the parent, where the limit does not apply; its 1,048,576 bytes are about ten
    // times the 100,000 allowed to the child.
    lumetra::testing::writeFile(folder / "noise", noise);
    std::string message =
        failureUnderFileSizeLimit({{"noise.bin", folder / "noise"}}, folder / "out.zip", 100000);
    // The system's cause, so that the export can say which folder was full.
    EXPECT_EQ(message, "Cannot write the workbook: File too large.");
}

} // namespace
} // namespace orvo
