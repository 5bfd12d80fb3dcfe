/*
 * Starts the helper program on an input that is already open and collects what it reports. The
 * options become a positional argument list and the open files become pairs of descriptor and
 * slot, so order and number carry the meaning on both sides. A row condition travels apart from
 * the arguments, encoded into an in-memory file with a slot of its own. The process object is
 * built once arguments and slots are complete, and collectReport then takes over progress,
 * cancelling and the first rows.
 */
#include "LumetraCore/open/ReaderProcess.h"

#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/helper/ConditionRequest.h"
#include "LumetraCore/helper/HelperProcess.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <span>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

// The condition as the reader takes it, in a file of its own: the reader reads it whole before
// it locks itself down, and a pipe would make us wait for that.
orvo::FileHandle conditionDescriptor(const HelperOptions& options) {
    // The condition is worked out here to learn which variables it uses. Only those are sent, each
    // with its index, beside the count of them all: a condition on columns 3 and 17 of 200 sends
    // 200 and two pairs.
    const RowCondition condition(options.condition, options.conditionVariables);
    ConditionRequest request{options.condition, options.conditionVariables.size(), {}};
    for (std::size_t column : condition.columns()) {
        request.variables.emplace_back(column, options.conditionVariables[column]);
    }
    const std::string bytes = encodeConditionRequest(request);
    orvo::FileHandle file(::memfd_create("lumetra-condition", MFD_CLOEXEC));
    // Writing leaves the file offset at the end, and duplicated descriptors share one offset, so
    // without the seek back to 0 the reader would find nothing left to read.
    if (!file.isOpen() ||
        orvo::writeAllTo(file.descriptor(), std::as_bytes(std::span(bytes))) != 0 ||
        ::lseek(file.descriptor(), 0, SEEK_SET) != 0) {
        orvo::throwSystemError("Cannot hand the condition to Lumetra\u2019s helper program",
                               orvo::FailureKind::helper);
    }
    return file;
}

} // namespace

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
    const bool someRows = !options.condition.empty() && !options.dictionaryOnly;
    if (!options.encoding.empty() || options.partial || options.dictionaryOnly || someColumns ||
        someRows) {
        // An empty encoding still holds its place whenever a later argument follows.
        arguments.push_back(options.encoding);
    }
    // dictionaryOnly wins over partial, and has already switched off someColumns and someRows
    // above.
    if (options.dictionaryOnly) {
        arguments.emplace_back(dictionaryArgument);
    } else if (options.partial) {
        arguments.emplace_back(partialArgument);
    } else if (someColumns || someRows) {
        arguments.emplace_back(wholeArgument);
    }
    if (someColumns || someRows) {
        // A condition alone gives format, name, encoding, whole, an empty column list, then where.
        arguments.push_back(someColumns ? encodeColumns(options.columns) : std::string());
    }
    std::vector<std::pair<int, int>> slots{{inputDescriptor, inputSlot},
                                           {spoolDescriptor, spoolSlot}};
    // Declared outside the if because slots keeps bare descriptor numbers: the file must stay open
    // until the helper has been started with them.
    orvo::FileHandle condition;
    if (someRows) {
        arguments.emplace_back(whereArgument);
        condition = conditionDescriptor(options);
        slots.emplace_back(condition.descriptor(), conditionSlot);
    }
    HelperProcess reader(options, arguments, slots, reportSlot, std::string(readingVerb),
                         sourceName);
    ReaderReport report =
        reader.collectReport(progress, std::move(stop), damagedFileCause, firstRows);
    if (report.failure) {
        reader.fail(*report.failure);
    }
    return report;
}

} // namespace lumetra
