/*
 * Recognizes a data file by its first bytes, either to choose the format to read it as or to
 * describe it in words. Small recognizers, one per family, report a format, a release number or a
 * plain yes, and say "not mine" without throwing. sniffSourceFormat turns their answers into a
 * format or a refusal, while sourceFormatText turns them into a description and refuses nothing.
 * Nothing is kept between calls, and short input is handled by each recognizer's own length check.
 */
#include "LumetraCore/open/SourceSniffer.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <array>
#include <optional>

namespace lumetra {

namespace {

// The first 32 bytes of a SAS data set and of a format catalog; they differ in one byte.
constexpr std::array<unsigned char, 32> sasDataMagic = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc2, 0xea, 0x81, 0x60,
    0xb3, 0x14, 0x11, 0xcf, 0xbd, 0x92, 0x08, 0x00, 0x09, 0xc7, 0x31, 0x8c, 0x18, 0x1f, 0x10, 0x11};
// The one position where the two SAS kinds differ: 0x60 in the array above for a data set, 0x63
// for a catalog.
constexpr std::size_t sasKindByte = 15;
constexpr unsigned char sasCatalogKind = 0x63;

// Releases of the binary Stata format, told by their first byte; 117 on are XML-like.
constexpr std::array<int, 8> binaryStataReleases = {104, 105, 108, 110, 111, 113, 114, 115};
// Also the exclusive upper end of the first-byte form, so 116 still counts as binary there.
constexpr int firstXmlStataRelease = 117;
constexpr int lastStataRelease = 119;

[[noreturn]] void refuse(const std::string& sourceName, const std::string& what) {
    throw orvo::OrvoError(orvo::aboutFile("Cannot read", sourceName) + ": " + what, sourceName);
}

// Meant for releases outside the readable ones: 103 is called older, 120 newer, and a gap such as
// 112 or 116 no release at all. A readable release would wrongly get the last sentence, so callers
// check first.
std::string releaseSentence(int release) {
    const std::string head = "it is a Stata file of release " + std::to_string(release);
    if (release < binaryStataReleases.front()) {
        return head + ", older than any this program reads.";
    }
    if (release > lastStataRelease) {
        return head + ", newer than any this program reads.";
    }
    return head + ", which is no release Stata has written.";
}

std::optional<SourceFormat> sasFormat(std::string_view bytes) {
    if (bytes.size() < sasDataMagic.size()) {
        return std::nullopt;
    }
    // Each byte must match, except that the kind byte may also hold the catalog's value; the
    // return below then tells the two apart by that byte alone.
    for (std::size_t i = 0; i < sasDataMagic.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte != sasDataMagic[i] && !(i == sasKindByte && byte == sasCatalogKind)) {
            return std::nullopt;
        }
    }
    return static_cast<unsigned char>(bytes[sasKindByte]) == sasCatalogKind
               ? SourceFormat::sasCatalog
               : SourceFormat::sasData;
}

// A binary Stata file begins with its release, its byte order (1 or 2) and the file type 1.
std::optional<int> binaryStataRelease(std::string_view bytes) {
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    const auto release = static_cast<unsigned char>(bytes[0]);
    const auto order = static_cast<unsigned char>(bytes[1]);
    const auto type = static_cast<unsigned char>(bytes[2]);
    // The range is wider than the list of readable releases on purpose, so that 112 is recognized
    // here and refused with a sentence of its own. The first byte alone proves little, since 100
    // to 116 are also the letters d to t; the two control bytes after it rule out ordinary text.
    if (release < 100 || release >= firstXmlStataRelease || (order != 1 && order != 2) ||
        type != 1) {
        return std::nullopt;
    }
    return release;
}

// "<stata_dta><header><release>118</release>": the number, or 0 when it is not there.
int xmlStataRelease(std::string_view bytes) {
    constexpr std::string_view head = "<stata_dta><header><release>";
    // The length check covers three digits after the head, so the substr below is never short.
    // "118" builds up as 1, 11, 118.
    if (!bytes.starts_with(head) || bytes.size() < head.size() + 3) {
        return 0;
    }
    int release = 0;
    for (char digit : bytes.substr(head.size(), 3)) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        release = release * 10 + (digit - '0');
    }
    return release;
}

// A portable file is text in lines of 80 characters (some copies lose the spaces at their
// ends): 200 bytes of free text, a 256-byte table that says which byte stands for each
// character of the portable set, then "SPSSPORT" written through that table.
bool isSpssPortable(std::string_view bytes) {
    constexpr std::size_t lineLength = 80;
    constexpr std::size_t tableStart = 200;
    constexpr std::size_t signatureStart = tableStart + 256;
    std::string header;
    std::size_t lineStart = 0;
    // Rebuilds the text as unbroken 80-character lines, because the table and the signature are
    // found by counting characters from the start. It stops at 464 characters, the end of the
    // signature.
    for (std::size_t i = 0; i < bytes.size() && header.size() < signatureStart + 8; ++i) {
        // A line ends at "\n" or at a "\r" with no "\n" after it. The "\r" of a "\r\n" pair is
        // neither a break nor text, so the pair counts once.
        const bool lineBreak =
            bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
        if (lineBreak) {
            // A line that lost its trailing spaces gets them back: one of 75 characters is padded
            // by 5, and the next starts at 80. Without this every later offset would slip.
            if (header.size() - lineStart < lineLength) {
                header.append(lineLength - (header.size() - lineStart), ' ');
            }
            lineStart = header.size();
        } else if (bytes[i] != '\r') {
            header += bytes[i];
        }
    }
    if (header.size() < signatureStart + 8) {
        return false;
    }
    // In the portable set, the digits take positions 64–73 and the capitals 74–99.
    constexpr std::string_view signature = "SPSSPORT";
    // Looks a capital up in the file's own table: S is 18 letters after A, so its byte stands at
    // 200 + 74 + 18 = 292.
    const auto letter = [&](char capital) {
        return header[tableStart + 74 + static_cast<std::size_t>(capital - 'A')];
    };
    for (std::size_t i = 0; i < signature.size(); ++i) {
        if (header[signatureStart + i] != letter(signature[i])) {
            return false;
        }
    }
    // The table gives each letter a character of its own: short lines of text, padded with
    // spaces, would otherwise "match" with a signature of eight spaces.
    const std::string_view letters = "SPORT";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (std::size_t j = i + 1; j < letters.size(); ++j) {
            if (letter(letters[i]) == letter(letters[j])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::string sourceFormatText(std::string_view firstBytes) {
    if (firstBytes.starts_with("$FL3")) {
        return "SPSS system file, zlib-compressed (.zsav)";
    }
    if (firstBytes.starts_with("$FL2")) {
        return "SPSS system file (.sav)";
    }
    // 0 means no release was found, so the if falls through to the next recognizer.
    if (const int release = xmlStataRelease(firstBytes)) {
        return "Stata file, release " + std::to_string(release) + " (.dta)";
    }
    // A release that sniffSourceFormat refuses, such as 112, is still described here.
    if (const auto release = binaryStataRelease(firstBytes)) {
        return "Stata file, release " + std::to_string(*release) + " (.dta)";
    }
    if (firstBytes.starts_with("HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!")) {
        return "SAS transport file, version 5 (.xpt)";
    }
    if (firstBytes.starts_with("HEADER RECORD*******LIBV8   HEADER RECORD!!!!!!!")) {
        return "SAS transport file, version 8 (.xpt)";
    }
    // An empty optional equals no format, and a catalog is not sasData, so both pass on; a catalog
    // ends with the empty string.
    if (sasFormat(firstBytes) == SourceFormat::sasData) {
        return "SAS data set (.sas7bdat)";
    }
    if (isSpssPortable(firstBytes)) {
        return "SPSS portable file (.por)";
    }
    return {};
}

bool isSasCatalog(std::string_view firstBytes) {
    return sasFormat(firstBytes) == SourceFormat::sasCatalog;
}

SourceFormat sniffSourceFormat(std::string_view firstBytes, const std::string& sourceName) {
    if (firstBytes.empty()) {
        refuse(sourceName, "the file is empty.");
    }
    if (firstBytes.starts_with("$FL2") || firstBytes.starts_with("$FL3")) {
        return SourceFormat::spss;
    }
    if (firstBytes.starts_with("<stata_dta>")) {
        const int release = xmlStataRelease(firstBytes);
        // A release that could not be made out (0) is let through as Stata and left to the reader;
        // only a number known to lie outside 117 to 119 is refused here.
        if (release != 0 && (release < firstXmlStataRelease || release > lastStataRelease)) {
            refuse(sourceName, releaseSentence(release));
        }
        return SourceFormat::stata;
    }
    if (const auto release = binaryStataRelease(firstBytes)) {
        // Being in the range 100 to 116 is not enough: the release must be one of those listed.
        if (std::find(binaryStataReleases.begin(), binaryStataReleases.end(), *release) ==
            binaryStataReleases.end()) {
            refuse(sourceName, releaseSentence(*release));
        }
        return SourceFormat::stata;
    }
    if (const auto sas = sasFormat(firstBytes)) {
        if (*sas == SourceFormat::sasCatalog) {
            refuse(sourceName, "it is a SAS format catalog, which holds value labels but no "
                               "data; open the data set (.sas7bdat) it belongs to.");
        }
        return *sas;
    }
    if (firstBytes.starts_with("HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!") ||
        firstBytes.starts_with("HEADER RECORD*******LIBV8   HEADER RECORD!!!!!!!")) {
        return SourceFormat::sasTransport;
    }
    if (isSpssPortable(firstBytes)) {
        return SourceFormat::spssPortable;
    }
    throw orvo::OrvoError("Expected an " + dataFileKinds(" or ") + " data file.");
}

} // namespace lumetra
