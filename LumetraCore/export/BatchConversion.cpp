/*
 * Converts a list of sources one after another into a single new folder, all or nothing. For each
 * source the batch opens the table, resolves rows and view against it, writes one numbered file
 * and passes on the warnings; once the folder exists, an exception from any of these steps removes
 * it on the way out. Reading and writing each report their own fraction, which is scaled into one
 * fraction for the whole batch. The changes a format made to a table come back as a report and
 * reach the caller as one warning per line.
 */
#include "LumetraCore/export/BatchConversion.h"

#include "LumetraCore/export/ExportFormatModule.h"
#include "LumetraCore/export/RandomUuid.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace lumetra {

std::string batchFileName(std::size_t position, const std::filesystem::path& source,
                          TableFormat format) {
    char number[32];
    // The number is padded to three digits, so names sort in batch order up to 999; position 1000
    // simply takes four. It also keeps apart sources that share a base name: a/x.sav and b/x.sav
    // become 001-x.csv and 002-x.csv.
    std::snprintf(number, sizeof number, "%03zu-", position);
    return number + source.stem().string() + "." + std::string(rawValue(format));
}

std::string batchSuccessMessage(std::size_t fileCount, TableFormat format) {
    return "Exported " + std::to_string(fileCount) + (fileCount == 1 ? " file as " : " files as ") +
           std::string(displayName(format)) + ".";
}

namespace {

// A batch writes all of its files or none: a failure says so, lest the user look for the others.
constexpr const char* nothingConverted = " Nothing was converted.";

// One source's share of the batch's progress: reading it is the first half, writing it the second.
class FileProgress {
public:
    FileProgress(const ProgressObserver& observer, std::size_t position, std::size_t count,
                 const std::filesystem::path& source)
        : observer(observer), position(position), count(count), source(source) {}

    // position counts the files already done. For the second of four files (position 1), halfway
    // through, this gives (1 + 0.5) / 4 = 0.375.
    void report(double withinFile) const {
        if (observer) {
            observer(Progress::counted(
                (static_cast<double>(position) + withinFile) / static_cast<double>(count),
                static_cast<std::int64_t>(position), static_cast<std::int64_t>(count), source));
        }
    }
    // The function returned holds this object's address, so it must not be called once the object
    // is gone; convertBatch keeps the object for the whole turn of its loop.
    ProgressObserver reading() const {
        return [this](const Progress& step) {
            report(step.fraction / 2);
        };
    }
    ProgressObserver writing() const {
        return [this](const Progress& step) {
            report(0.5 + step.fraction / 2);
        };
    }

private:
    // Held by reference, like source below: both belong to convertBatch's caller and outlast each
    // file's progress.
    const ProgressObserver& observer;
    std::size_t position;
    std::size_t count;
    const std::filesystem::path& source;
};

void tellChanges(const ConversionReport& changes, const std::filesystem::path& source,
                 const std::function<void(const std::string&)>& warn) {
    if (!warn) {
        return;
    }
    const std::string text = conversionReportText(changes);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // The path as given: two sources may share a name in different folders. A change of
        // the file's own ("The file: its data set is named …") is the source's.
        const std::string line = text.substr(start, end - start);
        const std::string_view ofTheFile = "The file: ";
        const std::string named = "\u201C" + orvo::printableText(source.string()) + "\u201D";
        // A line about the file itself loses its "The file: " and follows the source after a
        // colon; any other line follows it after a comma.
        warn(line.starts_with(ofTheFile) ? named + ": " + line.substr(ofTheFile.size())
                                         : named + ", " + line);
        start = end + 1;
    }
}

} // namespace

std::filesystem::path convertBatch(const std::vector<std::filesystem::path>& sources,
                                   const std::filesystem::path& destination, TableFormat format,
                                   const ProgressObserver& progress, std::stop_token stop,
                                   const HelperOptions& reader, const ExportOptions& options,
                                   const std::function<void(const std::string&)>& warn,
                                   const ViewChoice& choice) {
    // Checked before the folder is made, so a run stopped this early has nothing to remove.
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    // mkdir fails on a name already taken, where std::filesystem::create_directory would accept an
    // existing folder. The folder is therefore always this run's own, which the remove_all below
    // depends on.
    const std::filesystem::path folder = destination / ("Converted " + randomUuid().substr(0, 8));
    // No parents are made: a destination that is gone is an error, not something to recreate.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        // Copied at once, since building the sentences below may change errno.
        const int error = errno;
        // The folder asked for is what is wrong, not the one made in it.
        if (error == ENOENT || error == ENOTDIR) {
            throw orvo::SystemError::withSentence(
                std::error_code(error, std::generic_category()),
                "Cannot convert into " + orvo::quotedFileName(destination) +
                    (error == ENOENT ? ": there is no such folder." : ": it is not a folder.") +
                    nothingConverted,
                destination);
        }
        throw orvo::SystemError(std::error_code(error, std::generic_category()),
                                "Cannot create " + orvo::quotedFileName(folder) + " in " +
                                    orvo::quotedFileName(destination),
                                destination);
    }
    // Begins only after the folder exists, so the cleanup below never runs for a folder that could
    // not be made.
    try {
        // k counts from 1 for the file names; k - 1 is both the source's index and the number of
        // files done before it.
        for (std::size_t k = 1; k <= sources.size(); ++k) {
            const std::filesystem::path& source = sources[k - 1];
            const FileProgress fileProgress(progress, k - 1, sources.size(), source);
            fileProgress.report(0);
            std::shared_ptr<const DataTable> table;
            try {
                table = DataTable::open(source, fileProgress.reading(), stop, reader);
            } catch (const OperationCancelled&) {
                // Caught apart, so that a stop reaches the caller as OperationCancelled and not
                // reworded as a failure of this file.
                throw;
            } catch (const std::exception& error) {
                orvo::throwReworded(error, fileFailureSentence(source, error) + nothingConverted,
                                    source);
            }
            // Told before this file is written, so the caller may hear warnings from a batch that
            // fails later.
            if (warn && !table->labelCatalog().warning.empty()) {
                warn(table->labelCatalog().warning);
            }
            // Nothing short is written silently.
            if (warn && !table->cutShort().empty()) {
                warn(table->cutShort());
            }
            try {
                // A fresh copy for each source: rows and view are indices into one table and mean
                // nothing in the next.
                ExportOptions chosen = options;
                chosen.rows = chooseRows(*table, choice.rows, choice.presentation, stop);
                chosen.view = resolveView(*table, choice);
                // A transport file's data set is named after its source, not its number.
                if (exportFormatModule(format).ownOptions == OwnOptions::transport) {
                    // Starts from the caller's options each time, so a stem filled in for one
                    // source does not stick for the next. A stem the caller gave is kept for every
                    // file.
                    TransportOptions transport = optionsOr<TransportOptions>(options.target);
                    if (transport.fileStem.empty()) {
                        transport.fileStem = source.stem().string();
                    }
                    chosen.target = std::move(transport);
                }
                const ConversionReport changes =
                    TableExport::write(*table, format, folder / batchFileName(k, source, format),
                                       fileProgress.writing(), stop, chosen);
                tellChanges(changes, source, warn);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception& error) {
                orvo::throwReworded(
                    error, fileFailureSentence(source, error, "Cannot convert") + nothingConverted,
                    source);
            }
            // Released here, before the next source is opened: one table at a time.
        }
    } catch (...) {
        // An error while removing the folder is dropped, so that the caller gets the exception
        // that ended the run.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    // The reports within the last of three files still say 2 of 3 done; this one says 3 of 3 and
    // names no file. For an empty list of sources it is the only report.
    if (progress) {
        const auto count = static_cast<std::int64_t>(sources.size());
        progress(Progress::counted(1, count, count));
    }
    return folder;
}

} // namespace lumetra
