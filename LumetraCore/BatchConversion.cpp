/*
 * Converts a list of source files into one new folder, keeping the folder only if the whole run
 * succeeds. convertBatch makes the folder, then opens and writes the sources in order, holding one
 * table in memory at a time. Output names start with the source's position, so two sources with
 * the same stem from different folders do not overwrite one another.
 */
#include "LumetraCore/BatchConversion.h"

#include "LumetraCore/DataTable.h"
#include "LumetraCore/FailureSentence.h"
#include "LumetraCore/RandomUuid.h"
#include "LumetraCore/TableExport.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cstdio>
#include <sys/stat.h>

namespace lumetra {

std::string batchFileName(std::size_t position, const std::filesystem::path& source, TableFormat format) {
    char number[32];
    // The width is a minimum, not a limit: position 7 gives "007-" and 1000 gives "1000-".
    std::snprintf(number, sizeof number, "%03zu-", position);
    return number + source.stem().string() + "." + std::string(rawValue(format));
}

std::string batchSuccessMessage(std::size_t fileCount, TableFormat format) {
    return "Exported " + std::to_string(fileCount) + " files as " + upperCaseName(format) + ".";
}

std::filesystem::path convertBatch(const std::vector<std::filesystem::path>& sources,
                                   const std::filesystem::path& destination, TableFormat format,
                                   const BatchProgress& progress) {
    const std::filesystem::path folder = destination / ("Converted " + randomUuid().substr(0, 8));
    // No parents are made: a destination that is gone is an error, not something to recreate.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        orvo::throwSystemError("Cannot create " + orvo::quotedFileName(folder) + " in " +
                               orvo::quotedFileName(destination));
    }
    // Entered only once mkdir has succeeded, so the cleanup below cannot delete a folder that was
    // there before this call.
    try {
        for (std::size_t k = 1; k <= sources.size(); ++k) {
            const std::filesystem::path& source = sources[k - 1];
            if (progress) {
                // k counts from 1 for the file names, so k - 1 is the number of files already
                // finished.
                progress(k - 1, sources.size(), source);
            }
            std::shared_ptr<const DataTable> table;
            try {
                table = DataTable::open(source);
            } catch (const std::exception& error) {
                throw orvo::OrvoError(fileFailureSentence(source, error));
            }
            try {
                TableExport::write(*table, format, folder / batchFileName(k, source, format));
            } catch (const std::exception& error) {
                throw orvo::OrvoError(fileFailureSentence(source, error, "Cannot convert"));
            }
            // Released here, before the next source is opened: one table at a time.
        }
    } catch (...) {
        std::error_code ignored;
        // The error_code overload does not report a failed removal by throwing, which would
        // replace the exception being rethrown.
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    if (progress) {
        progress(sources.size(), sources.size(), {});
    }
    return folder;
}

} // namespace lumetra
