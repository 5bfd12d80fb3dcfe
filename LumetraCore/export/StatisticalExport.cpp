/*
 * Turns an export job into a single call that writes an SPSS, Stata or SAS transport file. The
 * job's format module supplies the concrete format, the job the columns, row order, weight and
 * stop token. Output goes to a newly created file at the job's path, and what the format could not
 * hold goes back through the job's report.
 */
#include "LumetraCore/export/StatisticalExport.h"

#include "LumetraCore/convert/StatisticalFileWriter.h"
#include "LumetraCore/model/TargetRules.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <fcntl.h>

namespace lumetra {

namespace {

void writeStatistical(const ExportJob& job, StatisticalFormat format) {
    // SPSS, PSPP and Lumetra refuse a system file of no variables as damaged: none is written.
    if (targetRules(format).needsAVariable && job.columns.indices().empty()) {
        throw orvo::OrvoError("An SPSS file needs at least one variable, and " +
                              orvo::quotedFileName(job.columns.table().source()) +
                              " has no variables to write.");
    }
    // O_EXCL makes the open fail if the path already exists, so an existing file or link is never
    // written through.
    orvo::FileHandle file(::open(job.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.isOpen()) {
        orvo::throwSystemError("Cannot create the export\u2019s working copy",
                               orvo::FailureKind::workingCopy);
    }
    TransportOptions transport = optionsOr<TransportOptions>(job.options);
    // Written to a stream, the member is named after the table's source.
    const std::filesystem::path named = job.toStream ? std::filesystem::path(job.table.source())
                                                     : std::filesystem::path(job.destinationName);
    // A stem set in the options wins. Otherwise only the last extension is dropped: "wave.one.xpt"
    // gives "wave.one".
    if (transport.fileStem.empty()) {
        transport.fileStem = named.stem().string();
    }
    // The callback turns a row's index into a count of rows done, so index 0 reports 1.
    ConversionReport report = writeStatisticalFile({
        .table = job.table,
        .columns = job.columns.indices(),
        .rows = job.columns.rowOrder(),
        .format = format,
        .transport = std::move(transport),
        .weight = job.columns.weight(),
        .tagUserMissing = job.tagUserMissing,
        .output = file.descriptor(),
        .outputName = job.destinationName,
        .outputKind = orvo::FailureKind::workingCopy,
        .process = job.helper,
        .rowWritten = [&job](std::int64_t index) { job.rows.rowWritten(index + 1); },
        .stop = job.stop,
    });
    if (job.report) {
        *job.report = std::move(report);
    }
}

} // namespace

void writeStatisticalExport(const ExportJob& job) {
    // The format's module must name a statistical format: dereferencing an empty optional is
    // undefined.
    writeStatistical(job, *exportFormatModule(job.format).statisticalFormat);
}

} // namespace lumetra
