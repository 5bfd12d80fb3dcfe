/*
 * Runs an export from table to file, descriptor or callback. Each entry point builds one Export,
 * which owns the columns, progress, staging folder and report that its job refers to, then has the
 * format's module write the job. After that they differ: a file is moved into place, a descriptor
 * gets a copy of the staged file unless the module streamed to it directly, and a callback is fed
 * the staged file in pieces. The staging folder goes when the Export is destroyed, on success or
 * on an exception, so the staged file must be used before then.
 */
#include "LumetraCore/export/TableExport.h"

#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/export/StagingDirectory.h"
#include "OrvoKit/AtomicFile.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <array>
#include <fcntl.h>

namespace lumetra::TableExport {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Runs the module; a failure of the file system while it writes its working copy is told as what
// it is, a failure of the temporary folder, not of the destination's. Every other failure (the
// helper that cannot start, too many open files) keeps its own words.
void runModule(const ExportFormatModule& module, const ExportJob& job,
               const std::string& outputName, const std::filesystem::path& namedFile = {}) {
    try {
        module.write(job);
    } catch (const orvo::SystemError& error) {
        // A bare throw passes the original exception on with its type and text intact.
        if (error.failure().kind != orvo::FailureKind::workingCopy) {
            throw;
        }
        // The system's error code is kept and only the wording changes. For a stream export
        // namedFile is empty, as there is no destination file to name.
        throw orvo::SystemError(error.code(),
                                "Cannot write " + outputName + " through the temporary folder " +
                                    orvo::quotedPath(orvo::temporaryDirectory()),
                                namedFile);
    }
}

// Hands the working copy to `consume` a buffer at a time.
void readWorkingCopy(const std::filesystem::path& file,
                     const std::function<void(std::span<const std::byte>)>& consume) {
    orvo::FileHandle input(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        orvo::throwSystemError("Cannot read the export's working copy",
                               orvo::FailureKind::workingCopy);
    }
    std::array<std::byte, 1 << 20> buffer;
    // The offset advances by what was actually read, so short reads are fine; only a count of zero
    // ends the loop.
    for (std::uint64_t offset = 0;;) {
        long count = input.readAt(buffer, offset);
        if (count < 0) {
            orvo::throwSystemError("Cannot read the export's working copy",
                                   orvo::FailureKind::workingCopy);
        }
        if (count == 0) {
            return;
        }
        // The span points into the buffer that the next read overwrites, so consume must use or
        // copy the bytes before it returns.
        consume(std::span<const std::byte>(buffer.data(), static_cast<std::size_t>(count)));
        offset += static_cast<std::uint64_t>(count);
    }
}

void copyToStream(const std::filesystem::path& file, int descriptor) {
    readWorkingCopy(file, [descriptor](std::span<const std::byte> bytes) {
        // writeAllTo gives an error number, zero meaning success; throwing from here also ends the
        // reading loop.
        if (int error = orvo::writeAllTo(descriptor, bytes)) {
            orvo::throwSystemError(error, "Cannot write to standard output");
        }
    });
}

// Members are initialised in the order declared, and that order matters. Columns come before
// staging, so options they refuse leave no folder behind, and job comes last because it refers to
// the members above it. The deleted copy of StagingDirectory keeps an Export from being copied or
// moved, so those references stay good.
struct Export {
    const ExportFormatModule& module;
    ExportColumns columns;
    RowProgress rows;
    StagingDirectory staging;
    ConversionReport report;
    ExportJob job;

    // The stop token is copied into rows before job takes it by move. With descriptor 1, a module
    // that streams gets 1, while one that does not gets -1 and writes its file; toStream is true
    // for both.
    Export(const DataTable& table, TableFormat format, const ProgressObserver& progress,
           std::stop_token stop, int streamDescriptor, const ExportOptions& options,
           std::string destinationName)
        : module(exportFormatModule(format)), columns(table, options),
          rows(columns.rowCount(), progress, stop), staging(orvo::temporaryDirectory()),
          job{.table = table,
              .columns = columns,
              .file = staging.path() / ("export." + std::string(module.extension)),
              .stagingDirectory = staging.path(),
              .textPreamble = module.byteOrderMark ? byteOrderMark : std::string_view(),
              .rows = rows,
              .streamDescriptor = module.streams ? streamDescriptor : -1,
              .stop = std::move(stop),
              .report = &report,
              .format = format,
              .destinationName = std::move(destinationName),
              .toStream = streamDescriptor >= 0,
              .helper = options.helper,
              .options = options.target,
              .tagUserMissing = options.tagUserMissing} {}
};

} // namespace

ConversionReport write(const DataTable& table, TableFormat format,
                       const std::filesystem::path& destination, const ProgressObserver& progress,
                       std::stop_token stop, const ExportOptions& options) {
    // Resolved before the Export exists, so a refused destination costs no staging folder. The
    // move uses this resolved path, while messages and the job's name use the path as the caller
    // gave it.
    const std::filesystem::path target = resolveExportDestination(destination, table.sourceFile());
    Export run(table, format, progress, std::move(stop), -1, options,
               destination.filename().string());
    runModule(run.module, run.job, orvo::quotedFileName(destination), destination);
    run.rows.finished();
    orvo::moveFileAtomically(run.job.file, target);
    // The report is a member, not a local variable, so without std::move it would be copied.
    return std::move(run.report);
}

ConversionReport writeToStream(const DataTable& table, TableFormat format, int descriptor,
                               const ProgressObserver& progress, std::stop_token stop,
                               const ExportOptions& options) {
    Export run(table, format, progress, std::move(stop), descriptor, options, "standard output");
    runModule(run.module, run.job, "to standard output");
    run.rows.finished();
    // Still negative when the module does not stream: its output is then complete in the staged
    // file and has yet to reach the descriptor.
    if (run.job.streamDescriptor < 0) {
        copyToStream(run.job.file, descriptor);
    }
    return std::move(run.report);
}

ConversionReport writeAsText(const DataTable& table, TableFormat format,
                             const std::function<void(std::string_view)>& consume,
                             const ProgressObserver& progress, std::stop_token stop,
                             const ExportOptions& options) {
    // Passing -1 makes even a streaming module write to the staged file, so consume sees nothing
    // if the module fails.
    Export run(table, format, progress, std::move(stop), -1, options, "standard output");
    runModule(run.module, run.job, "to standard output");
    run.rows.finished();
    readWorkingCopy(run.job.file, [&consume](std::span<const std::byte> bytes) {
        // Pieces are cut at buffer size, not at characters or lines, so a UTF-8 sequence may be
        // split between two calls.
        consume(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    });
    return std::move(run.report);
}

} // namespace lumetra::TableExport
