#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The files Lumetra reads. Each is told by its first bytes (open/SourceSniffer), never by its
// name, and parsed by the sandboxed helper (helper/ParseSource).
enum class SourceFormat {
    spss,         // SPSS system file (.sav, .zsav)
    spssPortable, // SPSS portable file (.por)
    stata,        // Stata .dta of any release the parser reads (104–119)
    sasData,      // SAS data set (.sas7bdat)
    sasTransport, // SAS transport file (.xpt), version 5 or 8
    sasCatalog,   // SAS format catalog (.sas7bcat): value-label sets, no variables or rows
};

// What is known of each: the reader's first argument for it, the package whose file it is,
// the extensions its files carry (for lists and file panels; never to decide the format), and
// whether it holds data (a catalog only lends its value labels). A new input format is a row
// here, its test of the first bytes and its parse call.
struct SourceFormatRow {
    SourceFormat format;
    std::string_view argument;
    std::string_view package;
    std::array<std::string_view, 2> extensions; // ".sav"; an unused place is empty
    bool holdsData;
};

inline constexpr std::array<SourceFormatRow, 6> sourceFormats = {{
    {SourceFormat::spss, "spss", "SPSS", {".sav", ".zsav"}, true},
    {SourceFormat::spssPortable, "por", "SPSS", {".por", ""}, true},
    {SourceFormat::stata, "stata", "Stata", {".dta", ""}, true},
    {SourceFormat::sasData, "sas7bdat", "SAS", {".sas7bdat", ""}, true},
    {SourceFormat::sasTransport, "xpt", "SAS", {".xpt", ""}, true},
    {SourceFormat::sasCatalog, "sas7bcat", "SAS", {".sas7bcat", ""}, false},
}};

std::string_view formatArgument(SourceFormat format);
std::optional<SourceFormat> formatFromArgument(std::string_view argument);

// The extensions of the data files, in the table's order: ".sav, .zsav, .por, .dta, .sas7bdat"
// and then lastJoin and ".xpt".
std::string dataFileExtensions(std::string_view join, std::string_view lastJoin);
// The packages whose data files are read, with their extensions: "SPSS (.sav, .zsav, .por),
// Stata (.dta)", then lastJoin and "SAS (.sas7bdat, .xpt)".
std::string dataFileKinds(std::string_view lastJoin);

// Each package and its data files' extensions, in the table's order, for file panels.
struct PackageFiles {
    std::string_view package;
    std::array<std::string_view, 4> extensions; // in order; an unused place is empty
};
std::array<PackageFiles, 3> dataFilePackages();

} // namespace lumetra
