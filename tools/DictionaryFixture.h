#pragma once

#include <filesystem>
#include <string_view>

namespace lumetra::tools {

// "dictionary.sav": a small survey whose dictionary holds everything an SPSS file can say beyond
// its values: measures, widths and alignments, documents, a weight variable with missing, zero
// and negative weights, file and variable attributes, and a category and a dichotomy
// multiple-response set. ReadStat's writer has no calls for the last two, so their records are
// put into its dictionary afterwards, as SPSS would have written them.
void writeDictionaryFixture(const std::filesystem::path& path);

// The same survey with this payload (of records 7, 17 and 18: "mrsets", "file attributes",
// "variable attributes") in place of the good one, for the reading of malformed records.
void writeDictionaryFixture(const std::filesystem::path& path, std::string_view whichRecord,
                            std::string_view payload);

} // namespace lumetra::tools
