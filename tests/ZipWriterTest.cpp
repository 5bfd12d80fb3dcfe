#include "OrvoKit/ZipWriter.h"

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
    while (archive_read_next_header(reader.get(), &header) == ARCHIVE_OK) {
        ReadEntry entry{archive_entry_pathname(header), ""};
        EXPECT_EQ(archive_entry_filetype(header), static_cast<unsigned>(AE_IFREG));
        char buffer[8192];
        la_ssize_t count;
        while ((count = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            entry.content.append(buffer, static_cast<std::size_t>(count));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Entries go in, in order and under their exact names, whether written in pieces (a worksheet
// as its rows come) or whole; an empty entry is an entry.
TEST(ZipWriter, PacksEntriesInOrderWithExactNamesAndContents) {
    ScratchDirectory folder;
    std::string large(200000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>('a' + (i * 7919) % 26);
    }
    {
        ZipWriter zip(folder / "out.zip");
        zip.beginEntry("xl/worksheets/sheet1.xml");
        for (std::size_t start = 0; start < large.size(); start += 65536) {
            zip.write(std::string_view(large).substr(start, 65536));
        }
        zip.addEntry("[Content_Types].xml", "<Types/>");
        zip.addEntry("docs/empty.txt", "");
        zip.finish();
    }
    EXPECT_EQ(readArchive(folder / "out.zip"),
              (std::vector<ReadEntry>{{"xl/worksheets/sheet1.xml", large},
                                      {"[Content_Types].xml", "<Types/>"},
                                      {"docs/empty.txt", ""}}));
}

TEST(ZipWriter, NoEntriesGiveAnEmptyArchive) {
    ScratchDirectory folder;
    {
        ZipWriter zip(folder / "empty.zip");
        zip.finish();
    }
    EXPECT_TRUE(readArchive(folder / "empty.zip").empty());
    EXPECT_GT(std::filesystem::file_size(folder / "empty.zip"), 0u);
}

TEST(ZipWriter, UnopenableDestinationIsReported) {
    ScratchDirectory folder;
    try {
        ZipWriter zip(folder / "missing" / "out.zip");
        FAIL() << "opened a destination in a missing folder";
    } catch (const OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot open output file.");
    }
}

// The write runs in a child process whose files may not grow past `limit` bytes, so the disk
// "fills up" part way through.
std::string failureUnderFileSizeLimit(std::string_view entry,
                                      const std::filesystem::path& destination, rlim_t limit) {
    return lumetra::testing::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
        rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ZipWriter zip(destination);
        zip.addEntry("noise.bin", entry);
        zip.finish();
        return std::string("no failure");
    });
}

TEST(ZipWriter, FullDiskEndsTheWriteWithItsSentence) {
    ScratchDirectory folder;
    std::string noise(1 << 20, '\0');
    std::uint64_t state = 12345;
    for (char& c : noise) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        c = static_cast<char>(state >> 56); // incompressible, so the archive grows as fast
    }
    // The system's cause, so that the export can say which folder was full.
    EXPECT_EQ(failureUnderFileSizeLimit(noise, folder / "out.zip", 100000),
              "Cannot write the workbook: File too large.");
}

} // namespace
} // namespace orvo
