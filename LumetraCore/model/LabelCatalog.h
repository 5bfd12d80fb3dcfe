#pragma once

#include <string>

namespace lumetra {

// Where a SAS table's value labels came from: SAS keeps them in a format catalog beside the
// data, not in the data set.
struct LabelCatalog {
    // The file name of the catalog whose labels the table uses; empty when it uses none.
    std::string fileName;
    // Why a catalog could not be used, as a whole sentence naming it; empty when none failed.
    std::string warning;
    // The file name of that catalog.
    std::string unusedFileName;
    // Whether the table is one that takes value labels from a catalog at all (a SAS data set),
    // so that choosing another catalog is worth offering.
    bool takesCatalogs = false;

    friend bool operator==(const LabelCatalog&, const LabelCatalog&) = default;
};

} // namespace lumetra
