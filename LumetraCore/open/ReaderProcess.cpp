#include "LumetraCore/open/ReaderProcess.h"

#include "LumetraCore/helper/HelperProcess.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <vector>

namespace lumetra {

std::string damagedFileSentence(const std::string& sourceName) {
    return orvo::aboutFile(readingVerb, sourceName) + ": " + std::string(damagedFileCause) + ".";
}

ReaderReport runReaderProcess(const HelperOptions& options, int inputDescriptor,
                              int spoolDescriptor, SourceFormat format,
                              const std::string& sourceName, const ProgressObserver& progress,
                              std::stop_token stop,
                              const std::function<void(ReaderReport)>& firstRows) {
    using namespace helperProtocol;
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    std::vector<std::string> arguments{std::string(formatArgument(format)), sourceName};
    const bool someColumns = !options.columns.empty() && !options.dictionaryOnly;
    if (!options.encoding.empty() || options.partial || options.dictionaryOnly || someColumns) {
        arguments.push_back(options.encoding);
    }
    if (options.dictionaryOnly) {
        arguments.emplace_back(dictionaryArgument);
    } else if (options.partial) {
        arguments.emplace_back(partialArgument);
    } else if (someColumns) {
        arguments.emplace_back(wholeArgument);
    }
    if (someColumns) {
        arguments.push_back(encodeColumns(options.columns));
    }
    HelperProcess reader(options, arguments,
                         {{inputDescriptor, inputSlot}, {spoolDescriptor, spoolSlot}}, reportSlot,
                         std::string(readingVerb), sourceName);
    ReaderReport report =
        reader.collectReport(progress, std::move(stop), damagedFileCause, firstRows);
    if (report.failure) {
        reader.fail(*report.failure);
    }
    return report;
}

} // namespace lumetra
