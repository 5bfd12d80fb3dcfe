/*
 * Writes a three-row Stata file with harmless marker texts, then overwrites those markers in the
 * finished file with control characters and escape sequences. The markers in the table must match
 * the texts given to the writer, byte for byte. The replacement works on the raw file, so it runs
 * only after the writer is finished and gone.
 */
#include "tools/EscapeFixture.h"

#include "tools/SourceWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace lumetra::tools {

namespace {

// Each stand-in and the hostile bytes of the same length that take its place.
const std::pair<std::string, std::string> replacements[] = {
    {"zqnamezq", "\x1b]0;PWN\a"},                     // sets the terminal's title
    {"zqlabel_stand_in", "label\x1b[2J\r\nmore\x08"}, // clears the screen, breaks the line
    {"zqvaluelabel", "yes\x1b[31mred\x07"},
    {"zqtextcell_in", "cell\x1b]0;T\x07\x7f\xc2\x9b"}, // ending in DEL and the C1 CSI
    {"zqwt", "w\x1b\x07z"},
};

// Equal lengths keep everything else in the file at its offset, so the lengths and positions it
// records still hold.
void replaceStandIns(const std::filesystem::path& path) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const auto& [standIn, hostile] : replacements) {
        // Nothing has been written back yet, so a mismatch in the table leaves the file with its
        // markers.
        if (standIn.size() != hostile.size()) {
            throw std::logic_error("A stand-in and its replacement differ in length.");
        }
        std::size_t found = 0;
        // Replaces every occurrence, as a text may be stored more than once, and resumes after the
        // bytes just written: a 4-byte "zqwt" found at 100 continues the search at 104.
        for (std::size_t at = bytes.find(standIn); at != std::string::npos;
             at = bytes.find(standIn, at + standIn.size())) {
            bytes.replace(at, standIn.size(), hostile);
            ++found;
        }
        // Without this, a marker that was renamed or stored differently would yield a fixture that
        // lacks its escape sequence unnoticed.
        if (found == 0) {
            throw std::runtime_error("Cannot find “" + standIn + "” in " + path.string());
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes out buffered bytes, so a failed write shows here and not unseen in the
    // destructor.
    if (!out.flush()) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

} // namespace

void writeTerminalEscapeFixture(const std::filesystem::path& path) {
    {
        SourceWriter file(path, SourceKind::stata118);
        auto* answers = file.addLabelSet(READSTAT_TYPE_DOUBLE, "answers");
        readstat_label_double_value(answers, 1, "zqvaluelabel");
        readstat_label_double_value(answers, 2, "No");
        auto* named =
            file.addVariable("zqnamezq", READSTAT_TYPE_DOUBLE, 0, "zqlabel_stand_in", "%8.0g");
        readstat_variable_set_label_set(named, answers);
        auto* text = file.addVariable("note", READSTAT_TYPE_STRING, 16, "A note", "%16s");
        auto* weight = file.addVariable("zqwt", READSTAT_TYPE_DOUBLE, 0, "Weight", "%8.2f");
        file.begin(3);
        for (int row = 0; row < 3; ++row) {
            file.beginRow();
            // Rows 0 and 1 carry the value whose label is replaced; row 2 carries the plain "No".
            file.insertDouble(named, row == 2 ? 2 : 1);
            file.insertString(text, row == 0 ? "zqtextcell_in" : "plain");
            file.insertDouble(weight, 1.5);
            file.endRow();
        }
        file.finish();
    }
    replaceStandIns(path);
}

} // namespace lumetra::tools
