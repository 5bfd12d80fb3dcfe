#include "tools/Fixtures.h"

#include "helper/PortableTable.h"
#include "helper/StataLayout.h"
#include "tools/ByteSwappedSav.h"
#include "tools/DictionaryFixture.h"
#include "tools/EscapeFixture.h"
#include "tools/SourceWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumetra::tools {

namespace {

// Texts that stress quoting and escaping wherever a cell becomes text.
const std::vector<std::string> awkwardTexts = {
    "Plain",
    "He said \"hi\" \\ back/slash",
    "line one\nline two\r\nline three",
    "Zo\u00eb \u2013 \u65e5\u672c\u8a9e \u2713",
    "",
};

// One table in three SPSS encodings: dictionary features, user-missing values, awkward numbers
// and texts, and a string longer than 255 bytes (stored by SPSS in several segments).
void writeSpssMixed(const std::filesystem::path& path, SourceKind kind) {
    SourceWriter file(path, kind);
    auto* agree = file.addLabelSet(READSTAT_TYPE_DOUBLE, "agree");
    readstat_label_double_value(agree, 1, "Disagree");
    readstat_label_double_value(agree, 2, "Neutral");
    readstat_label_double_value(agree, 3, "Agree");
    readstat_label_double_value(agree, 9, "No answer");
    auto* codes = file.addLabelSet(READSTAT_TYPE_STRING, "codes");
    readstat_label_string_value(codes, "NA", "Not asked");

    auto* id = file.addVariable("id", READSTAT_TYPE_DOUBLE, 0, "Respondent", "F8.0");
    auto* score = file.addVariable("score", READSTAT_TYPE_DOUBLE, 0, "Score", "F8.2");
    auto* q1 = file.addVariable("q1", READSTAT_TYPE_DOUBLE, 0, "First question", "F1.0");
    readstat_variable_set_label_set(q1, agree);
    readstat_variable_add_missing_double_value(q1, 9);
    auto* q2 = file.addVariable("q2", READSTAT_TYPE_DOUBLE, 0, "Second question", "F4.1");
    readstat_variable_set_label_set(q2, agree);
    readstat_variable_add_missing_double_range(q2, 8, 9);
    readstat_variable_add_missing_double_value(q2, 99);
    auto* name = file.addVariable("name", READSTAT_TYPE_STRING, 40, "Name", "A40");
    readstat_variable_set_label_set(name, codes);
    readstat_variable_add_missing_string_value(name, "NA");
    auto* essay = file.addVariable("essay", READSTAT_TYPE_STRING, 300, "", "A300");
    auto* weight = file.addVariable("weight", READSTAT_TYPE_DOUBLE, 0, "", "F12.4");

    const double scores[] = {2.5, NAN, -1.25, 100000, 9e15};
    const double q1s[] = {1, 9, 3, 2, 3};
    const double q2s[] = {2, 8.5, 99, 1, 9};
    const double weights[] = {0.1, -0.0, 1e-300, 8999999999999999.0, 1e300};
    file.begin(5);
    for (int row = 0; row < 5; ++row) {
        file.beginRow();
        file.insertDouble(id, row + 1);
        if (std::isnan(scores[row])) {
            file.insertMissing(score);
        } else {
            file.insertDouble(score, scores[row]);
        }
        file.insertDouble(q1, q1s[row]);
        file.insertDouble(q2, q2s[row]);
        file.insertString(name, row == 4 ? "NA" : awkwardTexts[row]);
        file.insertString(essay, std::string(260 + row, static_cast<char>('a' + row)) + "|end");
        file.insertDouble(weight, weights[row]);
        file.endRow();
    }
    file.finish();
}

// Every Stata storage type, tagged missing values, a label set shared by two variables, one
// that no variable uses, and strL texts. Stata keeps label sets after the rows.
void writeStataMixed(const std::filesystem::path& path, SourceKind kind) {
    SourceWriter file(path, kind);
    auto* yesno = file.addLabelSet(READSTAT_TYPE_INT32, "yesno");
    readstat_label_int32_value(yesno, 0, "No");
    readstat_label_int32_value(yesno, 1, "Yes");
    readstat_label_int32_value(yesno, 1, "Yes indeed");
    readstat_label_tagged_value(yesno, 'a', "Refused");
    auto* unused = file.addLabelSet(READSTAT_TYPE_INT32, "unused");
    readstat_label_int32_value(unused, 7, "Seven");

    auto* byteVariable = file.addVariable("b", READSTAT_TYPE_INT8, 0, "Byte", "%8.0g");
    readstat_variable_set_label_set(byteVariable, yesno);
    auto* intVariable = file.addVariable("i", READSTAT_TYPE_INT16, 0, "Int", "%8.0g");
    readstat_variable_set_label_set(intVariable, yesno);
    auto* longVariable = file.addVariable("l", READSTAT_TYPE_INT32, 0, "Long", "%12.0g");
    auto* floatVariable = file.addVariable("f", READSTAT_TYPE_FLOAT, 0, "Float", "%9.0g");
    auto* doubleVariable = file.addVariable("d", READSTAT_TYPE_DOUBLE, 0, "Double", "%10.0g");
    auto* stringVariable = file.addVariable("s", READSTAT_TYPE_STRING, 40, "Str", "%40s");
    auto* strlVariable = file.addVariable("t", READSTAT_TYPE_STRING_REF, 0, "StrL", "%9s");

    auto* longText = file.addStringRef(std::string(3000, 'x') + " end");
    auto* unicodeText = file.addStringRef(awkwardTexts[3]);
    auto* emptyText = file.addStringRef("");

    file.begin(3);
    file.beginRow();
    file.insertInt8(byteVariable, 1);
    file.insertInt16(intVariable, 0);
    file.insertInt32(longVariable, 100000);
    file.insertFloat(floatVariable, 0.1f);
    file.insertDouble(doubleVariable, 2.5);
    file.insertString(stringVariable, "alpha");
    file.insertStringRef(strlVariable, longText);
    file.endRow();

    file.beginRow();
    file.insertTaggedMissing(byteVariable, 'a');
    file.insertTaggedMissing(intVariable, 'b');
    file.insertMissing(longVariable);
    file.insertFloat(floatVariable, -1.5f);
    file.insertTaggedMissing(doubleVariable, 'z');
    file.insertString(stringVariable, awkwardTexts[1]);
    file.insertStringRef(strlVariable, unicodeText);
    file.endRow();

    file.beginRow();
    file.insertInt8(byteVariable, -100);
    file.insertInt16(intVariable, -32000);
    file.insertInt32(longVariable, -2000000000);
    file.insertMissing(floatVariable);
    file.insertDouble(doubleVariable, -0.0);
    file.insertString(stringVariable, "");
    file.insertStringRef(strlVariable, emptyText);
    file.endRow();
    file.finish();
}

// A text longer than an Excel cell can hold (strL has no practical limit).
void writeLongText(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::stata118);
    auto* text = file.addVariable("essay", READSTAT_TYPE_STRING_REF, 0, "", "%9s");
    auto* longText = file.addStringRef(std::string(40000, 'x'));
    file.begin(1);
    file.beginRow();
    file.insertStringRef(text, longText);
    file.endRow();
    file.finish();
}

// A Stata file of one text variable "word" and one row.
void writeOneStataText(const std::filesystem::path& path, SourceKind kind, const std::string& label,
                       const std::string& value) {
    SourceWriter file(path, kind);
    auto* text = file.addVariable("word", READSTAT_TYPE_STRING, 12, label, "%12s");
    file.begin(1);
    file.beginRow();
    file.insertString(text, value);
    file.endRow();
    file.finish();
}

// Stata before 118 stores text in Windows-1252: "café" with é as the single byte E9.
void writeLegacyCodePage(const std::filesystem::path& path, SourceKind kind) {
    writeOneStataText(path, kind, "Caf\xE9 \x80 price", "na\xEFve caf\xE9");
}

// An SPSS file that declares UTF-8 but holds Windows-1252 text, as files converted by old tools
// do: "Café" with é as the single byte E9, in a value, a variable label and a value label.
void writeMisdeclaredEncoding(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::spssPlain);
    auto* places = file.addLabelSet(READSTAT_TYPE_DOUBLE, "places");
    readstat_label_double_value(places, 1, "Caf\xE9");
    auto* place = file.addVariable("place", READSTAT_TYPE_DOUBLE, 0, "Lieu \xE0 visiter", "F8.0");
    readstat_variable_set_label_set(place, places);
    auto* word = file.addVariable("word", READSTAT_TYPE_STRING, 12, "", "A12");
    file.begin(2);
    for (const char* text : {"na\xEFve", "plain"}) {
        file.beginRow();
        file.insertDouble(place, 1);
        file.insertString(word, text);
        file.endRow();
    }
    file.finish();
}

// A Stata 117 file (read as Windows-1252) with the byte 81, which is no character there.
void writeStrayByte(const std::filesystem::path& path) {
    writeOneStataText(path, SourceKind::stata117, "",
                      "a\x81"
                      "b");
}

// Dates, times and a labelled answer: seconds since 14 October 1582, as SPSS keeps them.
void writeDates(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::spssPlain);
    auto* answers = file.addLabelSet(READSTAT_TYPE_DOUBLE, "answers");
    readstat_label_double_value(answers, 1, "Yes");
    readstat_label_double_value(answers, 2, "No");
    auto* day = file.addVariable("day", READSTAT_TYPE_DOUBLE, 0, "Interview day", "DATE11");
    auto* stamp = file.addVariable("stamp", READSTAT_TYPE_DOUBLE, 0, "", "DATETIME20");
    auto* answer = file.addVariable("answer", READSTAT_TYPE_DOUBLE, 0, "Agrees", "F8.0");
    readstat_variable_set_label_set(answer, answers);
    constexpr double march15 = 13929840000.0; // 2024-03-15
    const double rows[][3] = {{march15, march15 + 49500, 1},
                              {march15 + 86400, march15 + 86400 + 3600, 2},
                              {march15 + 2 * 86400, march15 + 2 * 86400, 3}};
    file.begin(3);
    for (const auto& row : rows) {
        file.beginRow();
        file.insertDouble(day, row[0]);
        file.insertDouble(stamp, row[1]);
        file.insertDouble(answer, row[2]);
        file.endRow();
    }
    file.finish();
}

// Stata's dates: days (%td, with a display suffix), milliseconds (%tc) and months (%tm) since
// 1960.
void writeStataDates(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::stata118);
    auto* day = file.addVariable("day", READSTAT_TYPE_INT32, 0, "", "%tdCCYY-NN-DD");
    auto* stamp = file.addVariable("stamp", READSTAT_TYPE_DOUBLE, 0, "", "%tc");
    auto* month = file.addVariable("month", READSTAT_TYPE_INT16, 0, "", "%tm");
    file.begin(1);
    file.beginRow();
    file.insertInt32(day, 23450);              // 2024-03-15
    file.insertDouble(stamp, 2026129500250.0); // 2024-03-15 13:45:00.250
    file.insertInt16(month, 770);              // 2024m3
    file.endRow();
    file.finish();
}

// mixed.por with its character table as PSPP writes one: the digits and '-', '(', ')' again in
// the places of the signs PSPP cannot write (superscripts and the like), '$' in the place of '#'.
void writePsppCharacterTable(const std::filesystem::path& source,
                             const std::filesystem::path& path) {
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("Cannot open " + path.string());
    }
    const auto table = helper::readPortableTable(descriptor);
    const std::pair<std::size_t, char> repeats[] = {
        {151, '$'}, {163, '-'}, {168, '1'}, {169, '2'}, {170, '3'}, {171, '4'}, {172, '5'},
        {173, '6'}, {174, '7'}, {175, '8'}, {176, '9'}, {180, '-'}, {181, '('}, {182, ')'}};
    bool written = table.has_value();
    for (const auto& [place, character] : repeats) {
        written = written && table->offsets[place] >= 0 &&
                  ::pwrite(descriptor, &character, 1, table->offsets[place]) == 1;
    }
    ::close(descriptor);
    if (!written) {
        throw std::runtime_error("Cannot rewrite the character table of " + path.string());
    }
}

// A text variable with value labels, in a portable file, its keys padded to the variable's width.
void writeTextLabels(const std::filesystem::path& path, SourceKind kind) {
    SourceWriter file(path, kind);
    auto* names = file.addLabelSet(READSTAT_TYPE_STRING, "names");
    // Padded as PSPP pads them (ReadStat's writer would not).
    readstat_label_string_value(names, "123 456     ", "digits");
    readstat_label_string_value(names, "abc         ", "letters");
    auto* code = file.addVariable("CODE", READSTAT_TYPE_STRING, 12, "Code", "A12");
    readstat_variable_set_label_set(code, names);
    file.begin(2);
    for (const char* text : {"123 456", "abc"}) {
        file.beginRow();
        file.insertString(code, text);
        file.endRow();
    }
    file.finish();
}

// A data set of no variables (and so no rows): valid, if rare.
void writeNoVariables(const std::filesystem::path& path, SourceKind kind) {
    SourceWriter file(path, kind);
    file.begin(0);
    file.finish();
}

void writeNoRows(const std::filesystem::path& path, SourceKind kind) {
    SourceWriter file(path, kind);
    file.addVariable("x", READSTAT_TYPE_DOUBLE, 0, "An x", "F8.2");
    file.addVariable("y", READSTAT_TYPE_STRING, 8, "", "A8");
    file.begin(0);
    file.finish();
}

// Enough rows that the spool is written out in many 64 KiB batches (and, with more rows, that a
// .zsav holds several blocks of 4 MiB).
void writeManyRows(const std::filesystem::path& path, SourceKind kind = SourceKind::spssPlain,
                   int rowCount = 20000) {
    SourceWriter file(path, kind);
    auto* index = file.addVariable("index", READSTAT_TYPE_DOUBLE, 0, "", "F8.0");
    auto* half = file.addVariable("half", READSTAT_TYPE_DOUBLE, 0, "", "F8.1");
    auto* text = file.addVariable("text", READSTAT_TYPE_STRING, 24, "", "A24");
    file.begin(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        file.beginRow();
        file.insertDouble(index, row);
        file.insertDouble(half, row / 2.0);
        file.insertString(text, "row " + std::to_string(row));
        file.endRow();
    }
    file.finish();
}

void writeSingleNumber(const std::filesystem::path& path, double value) {
    SourceWriter file(path, SourceKind::spssPlain);
    auto* x = file.addVariable("x", READSTAT_TYPE_DOUBLE, 0, "", "F8.2");
    file.begin(2);
    file.beginRow();
    file.insertDouble(x, 1);
    file.endRow();
    file.beginRow();
    file.insertDouble(x, value);
    file.endRow();
    file.finish();
}

// Open-ended user-missing ranges, as survey files use them: LO THRU 0, 8 THRU HI, and
// LOWEST THRU 150 with a single code beside it.
void writeOpenRanges(const std::filesystem::path& path, SourceKind kind) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    SourceWriter file(path, kind);
    auto* low = file.addVariable("low", READSTAT_TYPE_DOUBLE, 0, "Below zero is missing", "F8.0");
    readstat_variable_add_missing_double_range(low, -infinity, 0);
    auto* high =
        file.addVariable("high", READSTAT_TYPE_DOUBLE, 0, "Eight and up is missing", "F8.0");
    readstat_variable_add_missing_double_range(high, 8, infinity);
    auto* both = file.addVariable("both", READSTAT_TYPE_DOUBLE, 0, "", "F8.0");
    readstat_variable_add_missing_double_range(both, -infinity, 150);
    readstat_variable_add_missing_double_value(both, 999);
    const double values[][3] = {{-5, 1, 100}, {0, 7, 151}, {3, 8, 999}, {4, 1e9, 500}};
    file.begin(4);
    for (const auto& row : values) {
        file.beginRow();
        file.insertDouble(low, row[0]);
        file.insertDouble(high, row[1]);
        file.insertDouble(both, row[2]);
        file.endRow();
    }
    file.finish();
}

// Stata's default numeric type is the 4-byte float: 5.1 is stored as 5.099999904632568.
void writeStataFloats(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::stata118);
    auto* single = file.addVariable("single", READSTAT_TYPE_FLOAT, 0, "", "%9.0g");
    auto* precise = file.addVariable("precise", READSTAT_TYPE_DOUBLE, 0, "", "%10.0g");
    const float singles[] = {5.1f, 0.1f, 16777217.0f, -3.4028235e38f, 1.17549435e-38f, 123456.789f};
    file.begin(6);
    for (float value : singles) {
        file.beginRow();
        file.insertFloat(single, value);
        file.insertDouble(precise, static_cast<double>(value));
        file.endRow();
    }
    file.finish();
}

// The same table with its row count given as -1 ("unknown"), as streaming writers leave it.
void writeUnknownRowCount(const std::filesystem::path& path, SourceKind kind) {
    writeSpssMixed(path, kind);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    constexpr std::streamoff rowCountOffset =
        80; // after "$FL2", product, layout, case size, compression, weight
    const std::int32_t unknown = -1;
    file.seekp(rowCountOffset);
    file.write(reinterpret_cast<const char*>(&unknown), sizeof unknown);
    if (!file.flush()) {
        throw std::runtime_error("Cannot patch " + path.string());
    }
}

// What each older or foreign format can keep of the same small table.
struct ForeignTraits {
    const char* dayFormat;   // a day count or, for SPSS, seconds since 1582
    const char* stampFormat; // a date and time; nullptr where the format has none
    double day;              // 2024-03-15 in the format's own count
    double dayLength;        // one day in that count
    double stamp;            // 2024-03-15 13:45:30
    bool tagsMissing;        // keeps .a–.z (Stata) or .A–.Z and ._ (SAS)
    bool labelsInFile;       // value labels live in the data file (SAS keeps them in a catalog)
};

ForeignTraits foreignTraits(SourceKind kind) {
    constexpr double spssDay = 13929840000.0;
    constexpr double sasDay = 23450.0;
    switch (kind) {
    case SourceKind::spssPortable:
        return {"DATE11", "DATETIME20", spssDay, 86400, spssDay + 49530, false, true};
    case SourceKind::stata104:
    case SourceKind::stata105:
    case SourceKind::stata108:
    case SourceKind::stata110:
    case SourceKind::stata111:
        // Release 104 keeps no value labels.
        return {"%d", nullptr, sasDay, 1, 0, false, kind != SourceKind::stata104};
    case SourceKind::stata113:
        return {"%d", nullptr, sasDay, 1, 0, true, true};
    case SourceKind::stata114:
    case SourceKind::stata115:
        return {"%td", "%tc", sasDay, 1, (sasDay * 86400 + 49530) * 1000, true, true};
    default: // SAS: days and seconds since 1960
        return {"DATE9", "DATETIME20", sasDay, 1, sasDay * 86400 + 49530, true, false};
    }
}

// One table in each older or foreign format: numbers, texts, a labelled answer, missing cells
// (tagged where the format tags them) and dates in the format's own count. Names are short and
// upper-case, as SPSS portable files and SAS transport files of version 5 need them.
void writeForeignMixed(const std::filesystem::path& path, SourceKind kind) {
    const ForeignTraits traits = foreignTraits(kind);
    const bool sas = kind == SourceKind::sasData || kind == SourceKind::sasDataCompressed ||
                     kind == SourceKind::sasTransport5 || kind == SourceKind::sasTransport8;
    SourceWriter file(path, kind);
    if (sas) {
        file.setTableName("SURVEY");
    }
    file.setFileLabel("Field test 2024");
    readstat_label_set_t* answers = nullptr;
    if (traits.labelsInFile) {
        answers = file.addLabelSet(READSTAT_TYPE_DOUBLE, "answers");
        readstat_label_double_value(answers, 1, "Yes");
        readstat_label_double_value(answers, 2, "No");
    }
    auto* id = file.addVariable("ID", READSTAT_TYPE_DOUBLE, 0, "Respondent", "");
    auto* amount = file.addVariable("AMOUNT", READSTAT_TYPE_DOUBLE, 0, "Amount paid", "");
    auto* name = file.addVariable("NAME", READSTAT_TYPE_STRING, 12, "Name", "");
    // A SAS variable names the catalog format that labels it.
    auto* answer =
        file.addVariable("ANSWER", READSTAT_TYPE_DOUBLE, 0, "Agrees", sas ? "YESNO" : "");
    if (answers != nullptr) {
        readstat_variable_set_label_set(answer, answers);
    }
    auto* day = file.addVariable("DAY", READSTAT_TYPE_DOUBLE, 0, "", traits.dayFormat);
    readstat_variable_t* stamp = nullptr;
    if (traits.stampFormat != nullptr) {
        stamp = file.addVariable("STAMP", READSTAT_TYPE_DOUBLE, 0, "", traits.stampFormat);
    }
    file.begin(3);
    for (int row = 0; row < 3; ++row) {
        file.beginRow();
        file.insertDouble(id, row + 1);
        if (row == 1) {
            file.insertMissing(amount);
        } else {
            file.insertDouble(amount, row == 0 ? 12.5 : -0.25);
        }
        file.insertString(name, row == 0 ? "Ada" : row == 1 ? "He said \"hi\"" : "");
        if (row == 2 && traits.tagsMissing) {
            file.insertTaggedMissing(answer, stataRelease(kind) != 0 ? 'a' : 'A');
        } else {
            file.insertDouble(answer, row == 2 ? 2 : 1);
        }
        file.insertDouble(day, traits.day + row * traits.dayLength);
        if (stamp != nullptr) {
            file.insertDouble(stamp, traits.stamp);
        }
        file.endRow();
    }
    file.finish();
}

// The value labels of the SAS tables, as a format catalog keeps them.
void writeSasCatalog(const std::filesystem::path& path) {
    SourceWriter file(path, SourceKind::sasCatalog);
    auto* yesNo = file.addLabelSet(READSTAT_TYPE_DOUBLE, "YESNO");
    readstat_label_double_value(yesNo, 1, "Yes");
    readstat_label_double_value(yesNo, 2, "No");
    file.begin(0);
    file.finish();
}

// The same format 119 table with its strL cells in Stata's own reference layout (variable in 3
// bytes, observation in 5), as Stata and pandas write it; ReadStat's writer uses 2 and 6.
void writeStataLayout119(const std::filesystem::path& from, const std::filesystem::path& path) {
    std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
    orvo::FileHandle file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    const auto layout = file.isOpen() ? helper::readStataLayout(file.descriptor()) : std::nullopt;
    if (!layout) {
        throw std::runtime_error("Cannot read the layout of " + path.string());
    }
    for (std::uint64_t row = 0; row < layout->observationCount; ++row) {
        for (std::size_t column = 0; column < layout->isStrl.size(); ++column) {
            if (!layout->isStrl[column]) {
                continue;
            }
            const std::uint64_t at =
                layout->firstRecord + row * layout->recordLength + layout->columnOffsets[column];
            std::uint64_t cell = 0;
            if (file.readAt(std::as_writable_bytes(std::span(&cell, 1)), at) != 8) {
                throw std::runtime_error("Cannot read a cell of " + path.string());
            }
            const auto [variable, observation] =
                helper::decodeReference(cell, 2, layout->bigEndian);
            cell = helper::encodeReference(variable, observation, 3, layout->bigEndian);
            if (::pwrite(file.descriptor(), &cell, 8, static_cast<off_t>(at)) != 8) {
                throw std::runtime_error("Cannot write a cell of " + path.string());
            }
        }
    }
}

// An SPSS file as a big-endian machine wrote it (tools/ByteSwappedSav), from one of ReadStat's.
void writeByteSwapped(const std::filesystem::path& from, const std::filesystem::path& path) {
    std::string bytes;
    {
        std::ifstream in(from, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string swapped = byteSwappedSav(bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(swapped.data(), static_cast<std::streamsize>(swapped.size()));
    if (!out) {
        throw std::runtime_error("Cannot write " + path.string() + ".");
    }
}

// A SAS data set of no variables, as SAS writes one: rows of no bytes. ReadStat's writer refuses
// to write it, so it is made from a 64-bit little-endian data set of ReadStat's: its first page
// keeps the row-size, column-size and column-text subheaders, with the row length, the row counts
// and the column count made 0, and drops the subheaders that describe columns.
void writeSasNoVariables(const std::filesystem::path& from, const std::filesystem::path& path) {
    std::string bytes;
    {
        std::ifstream in(from, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto read = [&](std::size_t at, std::size_t size) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data() + at, size);
        return value;
    };
    const auto clear = [&](std::size_t at) {
        std::memset(bytes.data() + at, 0, 8);
    };
    constexpr std::size_t headerLengthAt = 196;
    constexpr std::size_t pageHeader = 32;    // of a 64-bit file
    constexpr std::size_t pointerLength = 24; // offset, length, flags
    if (bytes.size() < 512 || static_cast<unsigned char>(bytes[32]) != 0x33) {
        throw std::runtime_error(from.string() + " is no 64-bit SAS data set.");
    }
    const std::size_t page = read(headerLengthAt, 4);
    const std::size_t subheaders = read(page + pageHeader + 4, 2);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < subheaders; ++i) {
        const std::size_t pointer = page + pageHeader + 8 + i * pointerLength;
        const std::size_t at = page + read(pointer, 8);
        const std::uint64_t signature = read(at, 4);
        if (signature == 0xF7F7F7F7) { // row size: length, total rows, rows a page
            clear(at + 40);
            clear(at + 48);
            clear(at + 120);
        } else if (signature == 0xF6F6F6F6) { // column size: the count
            clear(at + 8);
        } else if (signature != 0xFFFFFFFD) { // column text stays; names, attributes go
            continue;
        }
        if (i != kept) {
            throw std::runtime_error("The subheaders of " + from.string() + " are out of order.");
        }
        ++kept;
    }
    const auto count = static_cast<std::uint16_t>(kept);
    std::memcpy(bytes.data() + page + pageHeader + 4, &count, 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

} // namespace

void writeFixtures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeSpssMixed(folder / "mixed-plain.sav", SourceKind::spssPlain);
    writeSpssMixed(folder / "mixed-rows.sav", SourceKind::spssRowCompressed);
    writeSpssMixed(folder / "mixed.zsav", SourceKind::spssZlib);
    writeStataMixed(folder / "mixed-117.dta", SourceKind::stata117);
    writeStataMixed(folder / "mixed-118.dta", SourceKind::stata118);
    writeStataMixed(folder / "mixed-119.dta", SourceKind::stata119);
    writeStataLayout119(folder / "mixed-119.dta", folder / "stata-layout-119.dta");
    writeNoRows(folder / "no-rows.sav", SourceKind::spssPlain);
    writeNoVariables(folder / "no-variables.xpt", SourceKind::sasTransport5);
    writeNoRows(folder / "no-rows.dta", SourceKind::stata118);
    writeNoRows(folder / "stata-115.dta", SourceKind::stata115);
    const std::pair<const char*, SourceKind> foreign[] = {
        {"mixed.por", SourceKind::spssPortable},
        {"mixed-104.dta", SourceKind::stata104},
        {"mixed-105.dta", SourceKind::stata105},
        {"mixed-108.dta", SourceKind::stata108},
        {"mixed-110.dta", SourceKind::stata110},
        {"mixed-111.dta", SourceKind::stata111},
        {"mixed-113.dta", SourceKind::stata113},
        {"mixed-114.dta", SourceKind::stata114},
        {"mixed-115.dta", SourceKind::stata115},
        {"mixed.sas7bdat", SourceKind::sasData},
        {"mixed-compressed.sas7bdat", SourceKind::sasDataCompressed},
        {"mixed-v5.xpt", SourceKind::sasTransport5},
        {"mixed-v8.xpt", SourceKind::sasTransport8},
    };
    for (const auto& [name, kind] : foreign) {
        writeForeignMixed(folder / name, kind);
    }
    writePsppCharacterTable(folder / "mixed.por", folder / "pspp-table.por");
    writeSasNoVariables(folder / "mixed.sas7bdat", folder / "no-variables.sas7bdat");
    writeTextLabels(folder / "text-labels.por", SourceKind::spssPortable);
    writeSasCatalog(folder / "mixed.sas7bcat");
    writeManyRows(folder / "many-rows.sav");
    writeManyRows(folder / "many-blocks.zsav", SourceKind::spssZlib, 120000);
    writeManyRows(folder / "many-blocks.sav", SourceKind::spssRowCompressed, 120000);
    writeLongText(folder / "long-text.dta");
    writeLegacyCodePage(folder / "legacy-1252.dta", SourceKind::stata117);
    writeLegacyCodePage(folder / "legacy-1252-113.dta", SourceKind::stata113);
    writeMisdeclaredEncoding(folder / "misdeclared-1252.sav");
    writeStrayByte(folder / "stray-byte.dta");
    writeDates(folder / "dates.sav");
    writeStataDates(folder / "dates.dta");
    writeSingleNumber(folder / "infinity.sav", std::numeric_limits<double>::infinity());
    writeOpenRanges(folder / "open-ranges.sav", SourceKind::spssPlain);
    writeOpenRanges(folder / "open-ranges.zsav", SourceKind::spssZlib);
    writeStataFloats(folder / "floats.dta");
    writeUnknownRowCount(folder / "unknown-count.sav", SourceKind::spssPlain);
    writeUnknownRowCount(folder / "unknown-count-rows.sav", SourceKind::spssRowCompressed);
    writeDictionaryFixture(folder / "dictionary.sav");
    writeByteSwapped(folder / "dictionary.sav", folder / "dictionary-big-endian.sav");
    writeByteSwapped(folder / "mixed-plain.sav", folder / "mixed-plain-big-endian.sav");
    writeTerminalEscapeFixture(folder / "terminal-escapes.dta");
}

} // namespace lumetra::tools
