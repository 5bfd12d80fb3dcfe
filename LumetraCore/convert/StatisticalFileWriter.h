#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/TargetDictionary.h"
#include "LumetraCore/model/TransportOptions.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace lumetra {

struct StatisticalFileRequest {
    const DataTable& table;
    // The table's columns to write, in order.
    std::vector<std::size_t> columns;
    // The rows to write, in order; null for every row in the file's order.
    const std::vector<std::int64_t>* rows = nullptr;
    StatisticalFormat format = StatisticalFormat::sav;
    // For a SAS transport file: its version, member name and long texts.
    TransportOptions transport = {};
    // The variable the rows are weighted by: the table's own unless a view chose another or
    // none.
    std::optional<std::size_t> weight = {};
    // A Stata or SAS transport file gets the user-missing codes as tagged missing values.
    bool tagUserMissing = false;
    // The file to write, open for writing and empty; its name for the sentences, and what its
    // system failures are about (an export's working copy, in the temporary folder).
    int output = -1;
    std::string outputName;
    orvo::FailureKind outputKind = orvo::FailureKind::file;
    // How to run the sandboxed writer (the reader's program).
    HelperOptions process = {};
    // Told the position (0, 1, …) of each row written once it is on its way to the file.
    std::function<void(std::int64_t)> rowWritten = {};
    std::stop_token stop = {};
};

// Writes the columns of the table as an SPSS, Stata or SAS transport file with its whole
// dictionary: names, labels, display formats, value labels, missing values, dates moved to the
// target's epoch. ReadStat's writer runs in the sandboxed helper, which gets the dictionary and the
// rows over a socket and writes to the descriptor it is handed; no row is held in memory here
// (texts of a Stata strL column excepted, which the file keeps after its rows). Returns what the
// target could not hold as it was. Throws OrvoError "Cannot write “out.dta”: …", SystemError, or
// OperationCancelled once `stop` is requested.
ConversionReport writeStatisticalFile(const StatisticalFileRequest& request);

} // namespace lumetra
