/*
 * Looks source formats up in the sourceFormats table and turns its data rows into lists of file
 * extensions. dataFilePackages groups those rows by package; dataFileExtensions and dataFileKinds
 * both start from that grouping and leave the separators to joined. Nothing is cached, so the
 * calls may come in any order.
 */
#include "LumetraCore/model/SourceFormat.h"

#include <vector>

namespace lumetra {

namespace {

// lastJoin replaces join before the final part, and a lone part gets neither: with ", " and " or "
// the results are "a", "a or b" and "a, b or c". No parts give an empty text.
std::string joined(const std::vector<std::string>& parts, std::string_view join,
                   std::string_view lastJoin) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? "" : i + 1 == parts.size() ? lastJoin : join;
        text += parts[i];
    }
    return text;
}

} // namespace

std::string_view formatArgument(SourceFormat format) {
    for (const SourceFormatRow& row : sourceFormats) {
        if (row.format == format) {
            return row.argument;
        }
    }
    return {};
}

std::optional<SourceFormat> formatFromArgument(std::string_view argument) {
    for (const SourceFormatRow& row : sourceFormats) {
        if (row.argument == argument) {
            return row.format;
        }
    }
    return std::nullopt;
}

std::array<PackageFiles, 3> dataFilePackages() {
    std::array<PackageFiles, 3> packages{};
    std::size_t used = 0;
    for (const SourceFormatRow& row : sourceFormats) {
        if (!row.holdsData) {
            continue;
        }
        // Only the package filled last is compared, so rows of one package must stand together in
        // the table. A fourth group would make at() throw.
        if (used == 0 || packages[used - 1].package != row.package) {
            packages.at(used++).package = row.package;
        }
        PackageFiles& files = packages[used - 1];
        for (std::string_view extension : row.extensions) {
            for (std::string_view& place : files.extensions) {
                // Empty places of a row are passed over, so the two SPSS rows fill .sav, .zsav and
                // .por without a gap.
                if (!extension.empty() && place.empty()) {
                    place = extension;
                    break;
                }
            }
        }
    }
    return packages;
}

std::string dataFileExtensions(std::string_view join, std::string_view lastJoin) {
    std::vector<std::string> extensions;
    for (const PackageFiles& files : dataFilePackages()) {
        for (std::string_view extension : files.extensions) {
            if (!extension.empty()) {
                extensions.emplace_back(extension);
            }
        }
    }
    return joined(extensions, join, lastJoin);
}

std::string dataFileKinds(std::string_view lastJoin) {
    std::vector<std::string> kinds;
    for (const PackageFiles& files : dataFilePackages()) {
        std::vector<std::string> extensions;
        for (std::string_view extension : files.extensions) {
            if (!extension.empty()) {
                extensions.emplace_back(extension);
            }
        }
        kinds.push_back(std::string(files.package) + " (" + joined(extensions, ", ", ", ") + ")");
    }
    return joined(kinds, ", ", lastJoin);
}

} // namespace lumetra
