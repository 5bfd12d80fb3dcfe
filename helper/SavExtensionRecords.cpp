/*
 * Gathers from an SPSS system file's dictionary the extension records this program reads itself.
 * The entry point checks the header and finds the byte order, then walks the dictionary once,
 * noting only where variable names and wanted records lie. It next goes back for the short names,
 * and last for each record's payload, which it hands to the parser for its subtype. The names must
 * come before the records because alignments are matched to variables by position. A header or
 * walk that fails yields nothing at all, while a payload that fails leaves the other records to be
 * read.
 */
#include "helper/SavExtensionRecords.h"

#include "LumetraCore/model/UnicodeText.h"
#include "helper/ForwardReader.h"
#include "helper/SavDictionaryWalk.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

namespace lumetra::helper {

namespace {

// Far above any dictionary's attributes or sets; bounds what a hostile file can ask for.
constexpr std::uint64_t largestRecord = 16u << 20;

// A cursor over a record's text; every read checks what is there.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text(text) {}

    bool atEnd() const { return at >= text.size(); }
    // The NUL returned at the end looks the same as a real NUL in the text, which is why take()
    // also asks atEnd().
    char peek() const { return atEnd() ? '\0' : text[at]; }
    bool take(char c) {
        if (peek() != c || atEnd()) {
            return false;
        }
        ++at;
        return true;
    }
    // The text up to (not with) the first `stop`, passing the stop; nullopt when there is none.
    std::optional<std::string_view> until(char stop) {
        const std::size_t end = text.find(stop, at);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view piece = text.substr(at, end - at);
        at = end + 1;
        return piece;
    }
    // Serves stops of more than one character. With "'\n" as the stop, an apostrophe inside a
    // value does not end it: "it's'\n" gives "it's".
    std::optional<std::string_view> until(std::string_view stop) {
        const std::size_t end = text.find(stop, at);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view piece = text.substr(at, end - at);
        at = end + stop.size();
        return piece;
    }
    // The same within the current line: nothing moves when the stop is not on it.
    std::optional<std::string_view> untilOnLine(char stop) {
        // The search comes before any move, so a failed call leaves the cursor where it was. Plain
        // until() would run on into the next line and take that line's stop as its own.
        const std::size_t end = text.find(stop, at);
        if (end == std::string_view::npos ||
            text.substr(at, end - at).find('\n') != std::string_view::npos) {
            return std::nullopt;
        }
        return until(stop);
    }
    // A decimal count of at most 9 digits.
    std::optional<std::size_t> count() {
        // Nine digits give at most 999999999, which fits a 32-bit size. A tenth digit stays
        // unread, and the callers then fail on the space they expect there.
        std::size_t value = 0;
        std::size_t digits = 0;
        // The cast matters: isdigit is undefined for a negative char, which a UTF-8 byte can be.
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 9) {
            value = value * 10 + static_cast<std::size_t>(text[at++] - '0');
            ++digits;
        }
        return digits == 0 ? std::nullopt : std::optional(value);
    }
    std::optional<std::string_view> bytes(std::size_t count) {
        // Compares with what is left instead of adding to the position, so a large count cannot
        // wrap round.
        if (text.size() - at < count) {
            return std::nullopt;
        }
        std::string_view piece = text.substr(at, count);
        at += count;
        return piece;
    }
    // Everything up to the end of the current line, passing its line feed; the last line of a
    // record may lack it.
    std::string_view restOfLine() {
        // npos is the largest size, so min turns "no line feed" into the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view piece = text.substr(at, end - at);
        at = std::min(end + 1, text.size());
        return piece;
    }
    // Passes the rest of the current line, its line feed included.
    void skipLine() {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }

private:
    // A view of the caller's payload, which must outlive the cursor and the pieces it hands out.
    std::string_view text;
    // Never passes text.size(); the subtraction in bytes() and the substr calls rely on that.
    std::size_t at = 0;
};

// name('value'\n'value'\n)name2(…)… up to a "/" or the end.
std::optional<Attributes> attributeList(Cursor& cursor) {
    // Stops at a "/" without taking it, so the caller decides whether one is allowed there.
    // "Unit('kg'\n'g'\n)" gives one attribute, Unit, with the values kg and g.
    Attributes attributes;
    while (!cursor.atEnd() && cursor.peek() != '/') {
        auto name = cursor.until('(');
        if (!name || name->empty()) {
            return std::nullopt;
        }
        Attribute attribute{utf8FromFile(*name), {}};
        // "name()" is accepted as an attribute without values. At the end of the text both take()
        // calls fail, so an unclosed list ends in nullopt and not in an endless loop.
        while (!cursor.take(')')) {
            if (!cursor.take('\'')) {
                return std::nullopt;
            }
            auto value = cursor.until("'\n");
            if (!value) {
                return std::nullopt;
            }
            attribute.values.push_back(utf8FromFile(*value));
        }
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

// The words passed in stand between "The file's" and "are", so they must be a plural.
std::string recordWarning(std::string_view what) {
    return "The file's " + std::string(what) + " are out of shape and were left out.";
}

// One set of a sets record: "$name=C 10 label text a b c" up to its line feed.
std::optional<ResponseSet> responseSet(Cursor& cursor) {
    // Traced for "$a=D1 5 3 abc v1 v2": the name is $a, the type D, the counted value the 1 byte
    // "5", the label the 3 bytes "abc", and the variables v1 and v2. Value and label are taken by
    // length, so they may hold spaces.
    auto name = cursor.untilOnLine('=');
    if (!name || name->empty() || name->find(' ') != std::string_view::npos) {
        return std::nullopt;
    }
    ResponseSet set;
    set.name = utf8FromFile(*name);
    // Kept before take() moves past the letter, as the branches below still need it.
    const char type = cursor.peek();
    if (!cursor.take('C') && !cursor.take('D') && !cursor.take('E')) {
        return std::nullopt;
    }
    if (type != 'C') {
        set.kind = ResponseSet::Kind::dichotomies;
        if (type == 'E') {
            // " 1 " answers named by the variables' labels, " 11 " by the counted value's.
            auto source = cursor.take(' ') ? cursor.count() : std::nullopt;
            if (!source || (*source != 1 && *source != 11) || !cursor.take(' ')) {
                return std::nullopt;
            }
            if (*source == 11) {
                set.answerLabels = ResponseSet::AnswerLabels::countedValueLabels;
            }
        }
        // For D the length follows the letter at once, as in "D1 5"; for E it follows the source
        // number, as in "E 11 1 5". Either way it counts bytes, not characters.
        auto length = cursor.count();
        auto value = length && cursor.take(' ') ? cursor.bytes(*length) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        set.countedValue = utf8FromFile(*value);
    }
    auto labelLength = cursor.take(' ') ? cursor.count() : std::nullopt;
    auto label = labelLength && cursor.take(' ') ? cursor.bytes(*labelLength) : std::nullopt;
    if (!label) {
        return std::nullopt;
    }
    set.label = utf8FromFile(*label);
    // The variables' names, each after a space, up to the line's end. A few writers end the
    // last name with a NUL.
    std::string_view rest = cursor.restOfLine();
    rest = rest.substr(0, rest.find('\0'));
    std::size_t at = 0;
    while (at < rest.size()) {
        const std::size_t end = std::min(rest.find(' ', at), rest.size());
        // The space before the first name, and any doubled space, makes an empty piece, which is
        // passed over.
        if (end > at) {
            set.variables.push_back(utf8FromFile(rest.substr(at, end - at)));
        }
        at = end + 1;
    }
    if (set.variables.empty()) {
        return std::nullopt;
    }
    return set;
}

} // namespace

// All or nothing: a fault anywhere, or a "/" that stops the list before the payload's end, drops
// every attribute with one warning. An empty payload gives an empty list and no warning.
Attributes parseFileAttributes(std::string_view payload, std::vector<std::string>& warnings) {
    Cursor cursor(payload);
    auto attributes = attributeList(cursor);
    if (!attributes || !cursor.atEnd()) {
        warnings.push_back(recordWarning("attributes"));
        return {};
    }
    return *attributes;
}

std::vector<std::pair<std::string, Attributes>>
parseVariableAttributes(std::string_view payload, std::vector<std::string>& warnings) {
    // Each entry is a name, a colon and an attribute list, with "/" between entries:
    // "V1:a('x'\n)/V2:b('y'\n)" gives V1 and V2. The entries keep the record's order, and a
    // repeated name is not merged.
    std::vector<std::pair<std::string, Attributes>> variables;
    Cursor cursor(payload);
    while (!cursor.atEnd()) {
        auto name = cursor.until(':');
        auto attributes = name && !name->empty() ? attributeList(cursor) : std::nullopt;
        if (!attributes) {
            warnings.push_back(recordWarning("variable attributes"));
            return variables; // what came before the fault stands
        }
        variables.emplace_back(utf8FromFile(*name), std::move(*attributes));
        // A list that was read ends either at a "/" or at the end of the text, so this passes the
        // separator or does nothing.
        cursor.take('/');
    }
    return variables;
}

std::vector<ResponseSet> parseResponseSets(std::string_view payload,
                                           std::vector<std::string>& warnings) {
    std::vector<ResponseSet> sets;
    Cursor cursor(payload);
    while (!cursor.atEnd()) {
        // Blank lines and NUL padding between sets or after the last are no sets, and so earn no
        // warning.
        if (cursor.take('\n') || cursor.take('\0')) {
            continue;
        }
        if (auto set = responseSet(cursor)) {
            sets.push_back(std::move(*set));
        } else {
            warnings.push_back(
                "One of the file's multiple-response sets is out of shape and was left out.");
            // Also keeps the loop moving: a set whose name cannot be read leaves the cursor where
            // it started.
            cursor.skipLine();
        }
    }
    return sets;
}

// The short names must be in file order, one a variable without continuations, since position is
// the only link between a number and its variable. A variable whose code is none of the three gets
// no entry.
std::vector<std::pair<std::string, Alignment>>
parseAlignments(std::span<const std::int32_t> numbers, const std::vector<std::string>& shortNames) {
    std::vector<std::pair<std::string, Alignment>> alignments;
    const std::size_t variables = shortNames.size();
    if (variables == 0 || (numbers.size() != 3 * variables && numbers.size() != 2 * variables)) {
        return alignments;
    }
    // The alignment is the last number of each variable's group. Six numbers for two variables
    // give a stride of 3 and alignments at 2 and 5; four give a stride of 2 and alignments at 1
    // and 3.
    const std::size_t stride = numbers.size() / variables;
    for (std::size_t i = 0; i < variables; ++i) {
        // SPSS numbers them left 0, right 1, center 2.
        switch (numbers[i * stride + stride - 1]) {
        case 0:
            alignments.emplace_back(shortNames[i], Alignment::left);
            break;
        case 1:
            alignments.emplace_back(shortNames[i], Alignment::right);
            break;
        case 2:
            alignments.emplace_back(shortNames[i], Alignment::center);
            break;
        default:
            break;
        }
    }
    return alignments;
}

// Entries without "=" or without a short name are passed over without a warning. Only the first
// "=" divides, so "A=b=c" maps A to "b=c", and a repeated short name keeps its last long name.
std::map<std::string, std::string> parseLongNames(std::string_view payload) {
    std::map<std::string, std::string> names;
    std::size_t at = 0;
    while (at < payload.size()) {
        const std::size_t end = std::min(payload.find('\t', at), payload.size());
        const std::string_view entry = payload.substr(at, end - at);
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos && equals > 0) {
            names[utf8FromFile(entry.substr(0, equals))] = utf8FromFile(entry.substr(equals + 1));
        }
        at = end + 1;
    }
    return names;
}

namespace {

// The entries of a long-text missing values record read in one layout; nothing when they do not
// fill the record exactly.
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>
longTextMissingValuesIn(std::string_view payload, bool bigEndian, bool lengthBeforeEach) {
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    std::size_t at = 0;
    // Copies the bytes out because a number may start at any offset in the payload. The position
    // moves only when all four bytes were there.
    const auto number = [&](std::int32_t& value) {
        if (payload.size() - at < sizeof value) {
            return false;
        }
        std::memcpy(&value, payload.data() + at, sizeof value);
        value = bigEndian ? byteSwapped(value) : value;
        at += sizeof value;
        return true;
    };
    constexpr std::int32_t valueLength = 8; // a long text's missing value is its first 8 bytes
    while (at < payload.size()) {
        std::int32_t nameLength = 0;
        // The extra 1 is the byte counting the values, so reading it after the name stays within
        // the payload.
        if (!number(nameLength) || nameLength <= 0 ||
            payload.size() - at < static_cast<std::size_t>(nameLength) + 1) {
            return std::nullopt;
        }
        std::string name = utf8FromFile(payload.substr(at, static_cast<std::size_t>(nameLength)));
        at += static_cast<std::size_t>(nameLength);
        const auto count = static_cast<unsigned char>(payload[at++]);
        if (count < 1 || count > 3) {
            return std::nullopt;
        }
        std::vector<std::string> values;
        for (unsigned i = 0; i < count; ++i) {
            std::int32_t length = valueLength;
            // The first value has a length before it in both layouts; later ones only when
            // lengthBeforeEach is set. Two values thus take 4+8+8 = 20 bytes in one layout and
            // 4+8+4+8 = 24 in the other.
            if ((i == 0 || lengthBeforeEach) && (!number(length) || length != valueLength)) {
                return std::nullopt;
            }
            if (payload.size() - at < static_cast<std::size_t>(valueLength)) {
                return std::nullopt;
            }
            // Kept as the raw 8 bytes, trailing spaces included, whereas the name goes through
            // utf8FromFile.
            values.emplace_back(payload.substr(at, valueLength));
            at += valueLength;
        }
        entries.emplace_back(std::move(name), std::move(values));
    }
    return entries;
}

} // namespace

std::vector<std::pair<std::string, std::vector<std::string>>>
parseLongTextMissingValues(std::string_view payload, bool bigEndian,
                           std::vector<std::string>& warnings) {
    // Nothing in the record says which layout it has, so each is tried whole. A record with one
    // value per variable reads the same in both. With two values and a length before each, the
    // shared-length try takes the second length as text and ends 4 bytes short, so what follows is
    // read as a name's length and normally refused.
    for (const bool lengthBeforeEach : {false, true}) {
        if (auto entries = longTextMissingValuesIn(payload, bigEndian, lengthBeforeEach)) {
            return std::move(*entries);
        }
    }
    warnings.push_back(recordWarning("missing values of long texts"));
    return {};
}

} // namespace lumetra::helper

namespace lumetra::helper {

// The descriptor must allow reads at a given offset: pread takes the header from byte 0 without
// moving the descriptor's own position. A file shorter than the header ends here.
std::optional<SavExtensions> readSavExtensions(int descriptor) {
    struct stat status {};
    char header[savHeaderSize];
    if (::fstat(descriptor, &status) != 0 ||
        ::pread(descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        (std::memcmp(header, "$FL2", 4) != 0 && std::memcmp(header, "$FL3", 4) != 0)) {
        return std::nullopt;
    }
    // The code is 2 or 3 in the file's own byte order. If it reads so only after a swap, as
    // 0x02000000 does, the file's numbers need swapping; if neither way, the file is refused.
    std::int32_t layoutCode = 0;
    std::memcpy(&layoutCode, header + 64, 4);
    const bool bigEndian = layoutCode != 2 && layoutCode != 3;
    if (bigEndian && byteSwapped(layoutCode) != 2 && byteSwapped(layoutCode) != 3) {
        return std::nullopt;
    }
    ForwardReader file(descriptor, static_cast<std::uint64_t>(status.st_size), bigEndian);
    // Only notes positions. The walk goes on from the reader's position after each call, so
    // reading a payload from inside the visitor would throw it off.
    struct Wanted {
        struct Record {
            std::uint64_t start;
            std::uint64_t end;
            std::int32_t subtype;
        };
        std::vector<Record> records;
        std::vector<std::uint64_t> names;
        void variable(std::int32_t type, std::uint64_t nameOffset) {
            // Continuations of a wide text carry no variable of their own. Counting them would
            // spoil the match between names and alignment numbers.
            if (type != -1) {
                names.push_back(nameOffset);
            }
        }
        void extension(std::uint64_t start, std::uint64_t end, std::int32_t subtype) {
            // Keep in step with the switch on the subtype below: a case added there is never
            // reached unless its subtype is let through here.
            if (subtype == 7 || subtype == 11 || subtype == 13 || subtype == 17 || subtype == 18 ||
                subtype == 19 || subtype == 22) {
                records.push_back({start, end, subtype});
            }
        }
    } wanted;
    file.moveTo(savHeaderSize);
    if (!walkSavDictionary(file, wanted)) {
        return std::nullopt;
    }
    SavExtensions extensions;
    extensions.bigEndian = bigEndian;
    std::vector<std::string> shortNames;
    for (const std::uint64_t offset : wanted.names) {
        char name[8];
        file.moveTo(offset);
        if (!file.bytes(name, sizeof name)) {
            return std::nullopt;
        }
        std::string_view trimmed(name, sizeof name);
        // For a name of spaces only, find_last_not_of gives npos, and adding 1 wraps to 0, which
        // leaves an empty name.
        trimmed = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
        shortNames.push_back(utf8FromFile(trimmed));
    }
    for (const auto& record : wanted.records) {
        constexpr std::uint64_t recordHead = 16; // type, subtype, element size, count
        // Cannot go below zero, as the walk has read these four numbers before it reports a
        // record.
        const std::uint64_t size = record.end - record.start - recordHead;
        // A record over the limit gets an empty buffer, so its claimed size is never allocated;
        // the test below then leaves it out.
        std::string payload(size <= largestRecord ? size : 0, '\0');
        file.moveTo(record.start + recordHead);
        if (size > largestRecord || !file.bytes(payload.data(), payload.size())) {
            extensions.warnings.push_back(recordWarning("extension records"));
            continue;
        }
        switch (record.subtype) {
        case 7:
        case 19: {
            auto sets = parseResponseSets(payload, extensions.warnings);
            // Sets are added up because records 7 and 19 can both hold some. Alignments, long
            // names and attributes are assigned instead, so a later record of the same subtype
            // replaces an earlier one.
            std::move(sets.begin(), sets.end(), std::back_inserter(extensions.responseSets));
            break;
        }
        case 11: {
            // A remainder of under 4 bytes is dropped. The numbers are still in file order here,
            // hence the swap before parseAlignments sees them.
            std::vector<std::int32_t> numbers(payload.size() / 4);
            std::memcpy(numbers.data(), payload.data(), numbers.size() * 4);
            if (bigEndian) {
                for (std::int32_t& number : numbers) {
                    number = byteSwapped(number);
                }
            }
            extensions.alignments = parseAlignments(numbers, shortNames);
            break;
        }
        case 13:
            extensions.longNames = parseLongNames(payload);
            break;
        case 17:
            extensions.fileAttributes = parseFileAttributes(payload, extensions.warnings);
            break;
        case 18:
            extensions.variableAttributes = parseVariableAttributes(payload, extensions.warnings);
            break;
        case 22: {
            auto entries = parseLongTextMissingValues(payload, bigEndian, extensions.warnings);
            std::move(entries.begin(), entries.end(),
                      std::back_inserter(extensions.longTextMissingValues));
            // Noted whether or not the payload could be parsed. A record starting at 1000 is noted
            // as 1004.
            extensions.hiddenRecordsAt.push_back(record.start + 4); // past the record type
            break;
        }
        }
    }
    return extensions;
}

} // namespace lumetra::helper
