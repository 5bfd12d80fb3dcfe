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

bool isRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The catalog's value-label sets, keyed by format name as the variables' formats give it.
LabelSets readCatalog(const std::filesystem::path& catalog, const ReaderProcessOptions& options,
                      std::stop_token stop) {
    FileIdentity identity;
    orvo::FileHandle input = openRegularFile(catalog, identity);
    const std::string name = utf8FromFile(catalog.filename().string());
    if (!isSasCatalog(readFirstBytes(input, catalog))) {
        throw orvo::OrvoError("Cannot read " + orvo::quotedFileName(name) +
                              ": it is no SAS format catalog.");
    }
    RowSpool unused(orvo::temporaryDirectory());
    ReaderReport report = runReaderProcess(options, input.descriptor(), unused.descriptor(),
                                           SourceFormat::sasCatalog, name, {}, std::move(stop));
    if (report.failure) {
        report.failure->raise();
    }
    LabelSets sets;
    for (auto& [setName, labels] : report.dictionary.labels) {
        sets[sasFormatName(setName)] = std::move(labels);
    }
    return sets;
}

} // namespace

std::filesystem::path catalogFor(const std::filesystem::path& dataFile,
                                 const ReaderProcessOptions& options) {
    if (!options.catalog.empty()) {
        return options.catalog;
    }
    std::filesystem::path sameName = dataFile;
    sameName.replace_extension(".sas7bcat");
    if (isRegularFile(sameName)) {
        return sameName;
    }
    const std::filesystem::path shared = dataFile.parent_path() / "formats.sas7bcat";
    return isRegularFile(shared) ? shared : std::filesystem::path();
}

LabelCatalog takeCatalogLabels(TableDictionary& dictionary, const std::filesystem::path& dataFile,
                               SourceFormat format, const ReaderProcessOptions& options,
                               std::stop_token stop) {
    if (format != SourceFormat::sasData && format != SourceFormat::sasTransport) {
        if (options.catalog.empty()) {
            return {};
        }
        return {{},
                "The catalog " +
                    orvo::quotedFileName(utf8FromFile(options.catalog.filename().string())) +
                    " was not used: only SAS data sets take their value labels from a catalog."};
    }
    const std::filesystem::path catalog = catalogFor(dataFile, options);
    if (catalog.empty()) {
        return {};
    }
    LabelSets sets;
    try {
        sets = readCatalog(catalog, options, std::move(stop));
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        return {{},
                fileFailureSentence(catalog, error) +
                    " The table is shown without its value labels."};
    }
    bool used = false;
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        const std::string name = sasFormatName(dictionary.variables[i].format);
        auto set = sets.find(name);
        if (name.empty() || set == sets.end()) {
            continue;
        }
        dictionary.sets[i] = name;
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
                    " defines none of the formats of this table’s variables."};
    }
    return {catalogName, {}};
}

} // namespace lumetra
