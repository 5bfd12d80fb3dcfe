#include "cli/CommandRun.h"

#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"
#include "cli/ProgressLine.h"

#include <cstdio>
#include <fmt/format.h>

namespace lumetra::cli {

namespace {

std::shared_ptr<const DataTable> openWithProgress(const std::filesystem::path& file,
                                                  ProgressLine& progress, std::stop_token stop,
                                                  const ReaderProcessOptions& reader) {
    if (!progress.isShown()) {
        return DataTable::open(file, {}, stop, reader);
    }
    const std::string name = orvo::printableText(file.filename().string());
    auto table = DataTable::open(
        file,
        [&](const Progress& step) {
            if (progress.due()) {
                progress.show(fmt::format("Reading {}\u2026 {:.0f}%", name, step.fraction * 100));
            }
        },
        stop, reader);
    progress.clear();
    return table;
}

// A file's texts that were no text in its encoding are worth a word: the encoding is likely wrong.
void noteReplacedBytes(const DataTable& table) {
    const std::uint64_t replaced = table.textDecoding().replacedBytes;
    if (replaced > 0) {
        std::fprintf(stderr,
                     "Note: %llu byte%s of %s could not be read as text and show as \uFFFD; "
                     "try --encoding.\n",
                     static_cast<unsigned long long>(replaced), replaced == 1 ? "" : "s",
                     orvo::quotedFileName(table.source()).c_str());
    }
}

// A SAS table shown without the labels of a catalog that could not be used.
void noteCatalogWarning(const DataTable& table) {
    if (!table.labelCatalog().warning.empty()) {
        std::fprintf(stderr, "Warning: %s\n", table.labelCatalog().warning.c_str());
    }
}

} // namespace

ReaderProcessOptions ReadingOptions::readerOptions() const {
    ReaderProcessOptions reader;
    reader.encoding = encoding;
    reader.showDiagnostics = verbose;
    reader.catalog = catalog;
    return reader;
}

ExportOptions ShowingOptions::exportOptions() const {
    return {{.valueLabels = labels, .isoDates = dates.has_value()}, variables};
}

std::shared_ptr<const DataTable> openTable(const std::filesystem::path& file,
                                           const ReadingOptions& reading, CommandContext& context) {
    context.subject.path = file;
    ProgressLine progress;
    auto table = openWithProgress(file, progress, context.stop, reading.readerOptions());
    noteReplacedBytes(*table);
    noteCatalogWarning(*table);
    return table;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace lumetra::cli
