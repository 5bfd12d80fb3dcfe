#pragma once

#include "LumetraCore/helper/ConditionRequest.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/TableDictionary.h"
#include "LumetraCore/spool/RowSpool.h"
#include "helper/ReadStatHandlers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::helper {

// Parses one file with ReadStat, from a descriptor that is already open (the sandboxed helper
// opens nothing by name): the rows go into spool, the dictionary is returned. Variables come
// without their value labels, which are in the dictionary's sets. sourceName only names the
// file in sentences; encoding, when not empty, overrides the one the file declares. Throws the
// failures of reading a file (OrvoError, SystemError).
struct ParsedSource {
    TableDictionary dictionary;
    // Bytes that were not well-formed UTF-8 after ReadStat's conversion, each now U+FFFD.
    std::uint64_t replacedBytes = 0;
    // Whether firstRows was told, and whether value labels came after it.
    bool firstRowsTold = false;
    bool labelsAfterFirstRows = false;
    // Where every stride-th cell of each wide row starts in its record.
    std::vector<std::uint64_t> cellCheckpoints = {};
    // With a condition: the number in the file of each row spooled, and how many rows were read.
    std::vector<std::uint64_t> chosenRows = {};
    std::uint64_t fileRowCount = 0;
};
// What of a file is read: by default all of it, and a file that ends before its rows do is
// refused, saying how many rows could be read.
struct ParseScope {
    // Keeps the rows before such an end instead, and says so in the dictionary
    // (TableDictionary::cutShort).
    bool partial = false;
    // Stops after the first row: the dictionary, value labels kept after the rows included,
    // without reading the rows.
    bool dictionaryOnly = false;
    // The only columns read (ascending indices in the file); empty for all.
    std::vector<std::size_t> columns = {};
    // Only the rows it keeps are spooled (ParsedSource::chosenRows).
    std::optional<ConditionRequest> condition = {};
};

// firstRows, when set, is told the dictionary so far and the first rows' offsets once
// helperProtocol::firstRowsCount rows are in the spool's file (never with a condition).
ParsedSource parseSource(int inputDescriptor, SourceFormat format, const std::string& sourceName,
                         RowSpool& spool, const std::function<void(double fraction)>& progress,
                         const std::string& encoding = {},
                         const ReadStatHandlers::FirstRowsObserver& firstRows = {},
                         ParseScope scope = {});

} // namespace lumetra::helper
