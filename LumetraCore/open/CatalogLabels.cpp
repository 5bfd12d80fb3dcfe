/*
 * Finds the SAS format catalog that belongs to a data file, reads its value-label sets and
 * attaches them to the variables whose formats name them. The entry point at the end passes the
 * work to a helper that picks the catalog, has it read by the reader process and matches the
 * names. A catalog that cannot be read or does not fit never stops the data from being opened: the
 * result carries a sentence about it instead. Only a cancellation is passed on from the reading.
 */
#include "LumetraCore/open/CatalogLabels.h"

#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/FormatFamily.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/open/ReaderProcess.h"
#include "LumetraCore/open/SourceFile.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/spool/RowSpool.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <sys/stat.h>

namespace lumetra {

namespace {

// Changes ASCII letters only; other bytes of a file name stay as they are.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name or
// a dangling link does not.
bool isRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The catalog's value-label sets, keyed by format name as the variables' formats give it.
LabelSets readCatalog(const std::filesystem::path& catalog, const HelperOptions& options,
                      std::stop_token stop) {
    FileIdentity identity;
    orvo::FileHandle input = openRegularFile(catalog, identity);
    const std::string name = utf8FromFile(catalog.filename().string());
    // Checked on the same open file that the reader is then given, so a wrong file is turned away
    // before a reader is started. The caller makes a sentence of this exception.
    if (!isSasCatalog(readFirstBytes(input, catalog))) {
        throw orvo::OrvoError(
            orvo::aboutFile("Cannot read", name) + ": it is not a SAS format catalog.", catalog);
    }
    // The reader takes a descriptor for rows as well; only the labels in its report are used here.
    RowSpool unused(orvo::temporaryDirectory());
    ReaderReport report = runReaderProcess(options, input.descriptor(), unused.descriptor(),
                                           SourceFormat::sasCatalog, name, {}, std::move(stop));
    LabelSets sets;
    for (auto& [setName, labels] : report.dictionary.labels) {
        // Both sides go through sasFormatName, here and where the variables are matched, or the
        // names would not meet. If two sets come to the same name, the later one stays.
        sets[sasFormatName(setName)] = std::move(labels);
    }
    return sets;
}

} // namespace

// A catalog named in the options wins and is returned without a look at the disk. Otherwise one
// with the data file's own name is preferred to formats.sas7bcat, and an empty path means that
// neither was found.
std::filesystem::path catalogFor(const std::filesystem::path& dataFile,
                                 const HelperOptions& options) {
    if (!options.catalog.empty()) {
        return options.catalog;
    }
    // Files that come from Windows or a mainframe are often named in capitals
    // ("SURVEY.SAS7BDAT" beside "FORMATS.SAS7BCAT"), so names are matched without regard to case.
    const std::string sameName = lowerCase(dataFile.stem().string() + ".sas7bcat");
    std::filesystem::path shared;
    std::error_code error;
    // A bare file name has an empty parent path, which could not be listed.
    const std::filesystem::path folder =
        dataFile.has_parent_path() ? dataFile.parent_path() : std::filesystem::path(".");
    // With the error code, a folder that cannot be opened gives no entries instead of throwing,
    // and so no catalog.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = lowerCase(entry.path().filename().string());
        if ((name == sameName || name == "formats.sas7bcat") && isRegularFile(entry.path())) {
            if (name == sameName) {
                return entry.path();
            }
            // Only remembered, since a folder is listed in no set order and the catalog with the
            // data file's own name may still come.
            shared = entry.path();
        }
    }
    return shared;
}

namespace {

// Returns one of three results: nothing to tell; the name of the catalog used, in the first field;
// or a sentence and the name of the catalog that was not used. The dictionary is changed only once
// the catalog has been read in full.
LabelCatalog labelsOfCatalog(TableDictionary& dictionary, const std::filesystem::path& dataFile,
                             SourceFormat format, const HelperOptions& options,
                             std::stop_token stop) {
    if (format != SourceFormat::sasData && format != SourceFormat::sasTransport) {
        // Other formats take no catalog, which is worth telling only to someone who named one.
        if (options.catalog.empty()) {
            return {};
        }
        const std::string name = utf8FromFile(options.catalog.filename().string());
        return {{},
                "The catalog " + orvo::quotedFileName(name) +
                    " was not used: only SAS data sets take their value labels from a catalog.",
                name};
    }
    const std::filesystem::path catalog = catalogFor(dataFile, options);
    if (catalog.empty()) {
        return {};
    }
    LabelSets sets;
    try {
        sets = readCatalog(catalog, options, std::move(stop));
    } catch (const OperationCancelled&) {
        // Kept apart from the handler below, so that stopping ends the whole operation and is not
        // told as an unreadable catalog.
        throw;
    } catch (const std::exception& error) {
        return {{},
                fileFailureSentence(catalog, error) +
                    " The data are read without its value labels.",
                utf8FromFile(catalog.filename().string())};
    }
    bool used = false;
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        const std::string name = sasFormatName(dictionary.variables[i].format);
        auto set = sets.find(name);
        // A variable without a format has no name to look up and keeps whatever labels it had.
        if (name.empty() || set == sets.end()) {
            continue;
        }
        dictionary.sets[i] = name;
        // Variables with the same format share one entry: for the second of them emplace changes
        // nothing. A set already in the dictionary under that name is kept too.
        dictionary.labels.emplace(name, set->second);
        used = true;
    }
    const std::string catalogName = utf8FromFile(catalog.filename().string());
    if (!used) {
        // A catalog found beside the file may well belong to other data sets; one that was
        // named is worth a word.
        if (options.catalog.empty()) {
            return {};
        }
        return {{},
                "The catalog " + orvo::quotedFileName(catalogName) +
                    " defines none of the formats of this table\u2019s variables.",
                catalogName};
    }
    return {catalogName, {}, {}};
}

} // namespace

LabelCatalog takeCatalogLabels(TableDictionary& dictionary, const std::filesystem::path& dataFile,
                               SourceFormat format, const HelperOptions& options,
                               std::stop_token stop) {
    LabelCatalog catalog = labelsOfCatalog(dictionary, dataFile, format, options, std::move(stop));
    // Set here, after the helper, so that it holds for each of its early returns. The two formats
    // must match those the helper accepts.
    catalog.takesCatalogs = format == SourceFormat::sasData || format == SourceFormat::sasTransport;
    return catalog;
}

} // namespace lumetra
