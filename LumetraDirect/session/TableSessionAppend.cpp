// Stacking files: the session's jobs that read their dictionaries, and stack their rows into the
// table shown or into a file.
#include "LumetraCore/append/StackedTable.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraDirect/session/SessionTexts.h"
#include "LumetraDirect/session/TableSession.h"
#include "OrvoKit/OrvoError.h"

#include <QLocale>

namespace lumetra::app {

namespace {

QString filesText(std::size_t count) {
    return count == 1 ? translated("1 file") : translated("%1 files").arg(count);
}

// A failure that names its own file (one of those stacked) says it as it is; any other is the
// destination's.
std::function<QString(const std::exception_ptr&)>
namingOwnFileElse(const std::filesystem::path& destination, const char* whatFailed) {
    // The fallback is made once here and kept in the returned function, so it already holds the
    // destination before any failure happens.
    return [fallback = namingFile(destination, whatFailed)](const std::exception_ptr& failure) {
        try {
            // An exception_ptr cannot be looked into, so the failure is thrown again to be caught
            // by reference with its own type, which fileNamedBy needs to find the path it carries.
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            const std::filesystem::path named = orvo::fileNamedBy(error);
            return named.empty() ? fallback(failure) : namingFile(named, "Cannot read")(failure);
        }
    };
}

} // namespace

// Returns false without starting a job when the append is refused or no file is given. The sources
// it reads come later, through appendPlanned, not through the return value.
bool TableSession::planAppend(const std::vector<std::filesystem::path>& files) {
    if (!admits(Intent::append) || files.empty()) {
        return false;
    }
    using Sources = std::shared_ptr<const std::vector<AppendSource>>;
    return run<Sources>(
        JobKind::count,
        translated("Reading the dictionaries of %1\u2026").arg(filesText(files.size())),
        [files, reader = readerOptions](const ProgressObserver& progress, std::stop_token stop) {
            // The sources go into a shared, constant vector, so that handing the result from the
            // job to the signal copies a pointer and not every dictionary.
            return std::make_shared<const std::vector<AppendSource>>(
                readAppendSources(files, progress, std::move(stop), reader));
        },
        [this, files](Sources sources) { emit appendPlanned(files, std::move(sources)); },
        namingOwnFileElse({}, "Cannot read"));
}

bool TableSession::openAppended(const std::vector<std::filesystem::path>& files,
                                const AppendPlan& plan) {
    if (!admits(Intent::append)) {
        return false;
    }
    // Both lists must hold at least one file: front() needs one, and the size less one would wrap
    // at zero. Two files give "a.csv + 1 more", three give "a.csv + 2 more files".
    const std::string name = files.size() == 1
                                 ? plan.files.front()
                                 : plan.files.front() + " + " + std::to_string(files.size() - 1) +
                                       (files.size() == 2 ? " more" : " more files");
    // The observer for the first rows is left unnamed and unused: a stacked table is handed over
    // whole, never by its first rows.
    return openWith(
        {}, {}, {},
        [files, plan, name, reader = readerOptions](const ProgressObserver& progress,
                                                    std::stop_token stop,
                                                    const DataTable::FirstRowsObserver&) {
            return stackFiles(files, plan, name, progress, std::move(stop), reader);
        },
        translated("Appending %1\u2026").arg(filesText(files.size())));
}

bool TableSession::appendInto(const std::vector<std::filesystem::path>& files,
                              const AppendPlan& plan, TableFormat format,
                              const std::filesystem::path& destination) {
    if (!admits(Intent::append)) {
        return false;
    }
    // What outlives the job: the stacked table is local to it and gone when the sentence is made,
    // so its row count is carried along with the report.
    struct Written {
        qlonglong rows = 0;
        ConversionReport report;
    };
    // Taken from the session before the job starts and captured by value, so a later change of the
    // setting does not reach an export under way.
    ExportOptions options;
    options.tagUserMissing = userMissingAsTagged;
    return run<Written>(
        JobKind::exporting,
        translated("Appending %1 into \u201C%2\u201D\u2026")
            .arg(filesText(files.size()), fileNameText(destination)),
        [files, plan, format, destination, options,
         reader = readerOptions](const ProgressObserver& progress, std::stop_token stop) {
            // Comes before the reading and the writing, while every source file is still as it
            // was.
            refuseStackingOntoSource(destination, files);
            // Reading the files is most of the work, writing them the rest.
            auto stacked = stackFiles(
                files, plan, destination.filename().string(),
                [&](const Progress& step) {
                    // Reading fills the first 0.8 of the bar and writing the other 0.2: half of
                    // the reading shows as 0.4, half of the writing as 0.9.
                    progress(Progress::counted(0.8 * step.fraction, step.done, 0, step.file));
                },
                stop, reader);
            // The stop token was copied into the reading above because the writing needs it too;
            // only the last use below moves it.
            const auto rows = stacked->rowCount();
            ConversionReport report = TableExport::write(
                *stacked, format, destination,
                [&](const Progress& step) {
                    progress(Progress::counted(0.8 + 0.2 * step.fraction, step.done, step.total));
                },
                std::move(stop), options);
            return Written{static_cast<qlonglong>(rows), std::move(report)};
        },
        [this, format, destination](const Written& written) {
            emit exported(writtenSentence(destination, written.rows));
            reportConversion(format, destination, written.report);
        },
        namingOwnFileElse(destination, "Cannot write"));
}

} // namespace lumetra::app
