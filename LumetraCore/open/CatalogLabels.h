#pragma once

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/model/LabelCatalog.h"
#include "LumetraCore/model/TableDictionary.h"

#include <filesystem>
#include <stop_token>

namespace lumetra {

// The catalog a SAS table read from dataFile takes its value labels from: options.catalog when
// given, else "<base name>.sas7bcat" beside the file, else "formats.sas7bcat" beside it (either
// name in any case); empty when there is none.
std::filesystem::path catalogFor(const std::filesystem::path& dataFile,
                                 const HelperOptions& options);

// Gives every variable of a SAS table whose format a catalog defines that format's value labels
// (the catalog is parsed by the sandboxed helper, as any file). A catalog that cannot be read
// never refuses the table: the sentence why is returned as the warning and the table keeps no
// labels. The catalog is named in the result only when some variable took labels from it. Any
// other format is left as it is, with a warning when a catalog was asked for.
// Throws OperationCancelled once `stop` is requested.
LabelCatalog takeCatalogLabels(TableDictionary& dictionary, const std::filesystem::path& dataFile,
                               SourceFormat format, const HelperOptions& options,
                               std::stop_token stop);

} // namespace lumetra
