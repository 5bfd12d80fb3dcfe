/*
 * Replaces the 8-byte variable names in a .sav dictionary held in memory with distinct short ones,
 * and rebuilds the records that tie them to the long names and the widths of long texts. A first
 * pass, walk, changes nothing: it checks the record structure and collects byte offsets. Those are
 * matched by position with the target's variables, so both must keep the same order. Names are
 * then overwritten in place, which keeps the offsets valid; the extra records, whose size may
 * change, are replaced last.
 */
#include "reader/SavShortNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace lumetra::reader {

namespace {

constexpr std::size_t headerSize = 176;
constexpr std::uint32_t longestShortString = 255;

// Rounds up to a multiple of step: with step 4, 5 gives 8 / 4 * 4 = 8, and 0 stays 0.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t step) {
    return (value + step - 1) / step * step;
}

// Walks the records of a dictionary in memory.
class RecordWalker {
public:
    explicit RecordWalker(std::string& bytes) : bytes(bytes), at(headerSize) {}

    // Reads in the machine's own byte order, through memcpy because the position need not be
    // aligned. With fewer than four bytes left it returns false and does not move.
    bool number(std::int32_t& value) {
        if (bytes.size() < at + 4) {
            return false;
        }
        std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return true;
    }
    bool skip(std::uint64_t count) {
        if (bytes.size() < at + count) {
            return false;
        }
        at += count;
        return true;
    }
    std::size_t offset() const { return at; }

private:
    std::string& bytes;
    std::size_t at;
};

// One variable record that is no continuation: where its name is.
struct NamedRecord {
    std::size_t nameOffset;
};

// An extra record (type 7) whose payload is replaced: where it starts and ends.
struct ExtraRecord {
    std::size_t start;
    std::size_t end;
    std::int32_t subtype;
};

// True only if each record has a known type and the end record closes the buffer exactly. After
// false the vectors may hold some of the records and must not be used.
bool walk(std::string& bytes, std::vector<NamedRecord>& named, std::vector<ExtraRecord>& extras) {
    RecordWalker file(bytes);
    for (;;) {
        const std::size_t start = file.offset();
        std::int32_t type = 0;
        if (!file.number(type)) {
            return false;
        }
        switch (type) {
        case 2: {
            std::int32_t fields[5];
            for (std::int32_t& field : fields) {
                if (!file.number(field)) {
                    return false;
                }
            }
            // -1 marks the continuation of a text, which has no name to replace.
            if (fields[0] != -1) {
                named.push_back({file.offset()});
            }
            if (!file.skip(8)) {
                return false;
            }
            if (fields[1] == 1) {
                std::int32_t labelLength = 0;
                if (!file.number(labelLength) || labelLength < 0 ||
                    !file.skip(roundUp(static_cast<std::uint64_t>(labelLength), 4))) {
                    return false;
                }
            }
            // Only the magnitude sets the size: 2 and -2 are both followed by 16 bytes.
            if (fields[2] < -3 || fields[2] > 3 || !file.skip(8u * std::abs(fields[2]))) {
                return false;
            }
            break;
        }
        case 3: {
            std::int32_t count = 0;
            if (!file.number(count) || count < 0) {
                return false;
            }
            for (std::int32_t i = 0; i < count; ++i) {
                if (!file.skip(8) || file.offset() >= bytes.size()) {
                    return false;
                }
                const auto length = static_cast<std::uint8_t>(bytes[file.offset()]);
                // The length byte counts towards the padding: a label of 8 bytes takes 1 + 8,
                // rounded up to 16.
                if (!file.skip(roundUp(1u + length, 8))) {
                    return false;
                }
            }
            break;
        }
        case 4:
        case 6: {
            std::int32_t count = 0;
            if (!file.number(count) || count < 0 ||
                !file.skip((type == 4 ? 4u : 80u) * static_cast<std::uint64_t>(count))) {
                return false;
            }
            break;
        }
        case 7: {
            std::int32_t subtype = 0;
            std::int32_t size = 0;
            std::int32_t count = 0;
            // With both factors known to be non-negative and below 2^31, the 64-bit product cannot
            // overflow.
            if (!file.number(subtype) || !file.number(size) || !file.number(count) || size < 0 ||
                count < 0 ||
                !file.skip(static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(count))) {
                return false;
            }
            // The start is that of the type number, so a replacement covers the record's head too.
            extras.push_back({start, file.offset(), subtype});
            break;
        }
        case 999:
            return file.skip(4) && file.offset() == bytes.size();
        default:
            return false;
        }
    }
}

bool isPlainNameCharacter(char c, bool first) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '_';
}

class ShortNames {
public:
    // The long name's first letters in capitals where they are plain ASCII, cut to `length`;
    // empty when the name does not start so.
    static std::string prefixOf(std::string_view name, std::size_t length) {
        std::string prefix;
        for (char c : name) {
            if (prefix.size() == length || !isPlainNameCharacter(c, prefix.empty())) {
                break;
            }
            prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return prefix;
    }

    // The insertion both tests and reserves a name. An empty or taken wish falls back to V1, V2
    // and so on, passing over those already taken: once "satisfaction" holds SATISFAC,
    // "satisfaction2" gets V1.
    std::string take(const std::string& wanted) {
        if (!wanted.empty() && taken.insert(wanted).second) {
            return wanted;
        }
        for (;;) {
            std::string candidate = "V";
            candidate += std::to_string(++counter);
            if (taken.insert(candidate).second) {
                return candidate;
            }
        }
    }

private:
    std::set<std::string> taken;
    std::size_t counter = 0;
};

// Names are padded with spaces to their 8 bytes.
void setName(std::string& dictionary, std::size_t offset, const std::string& name) {
    // Blanks go first, so that no tail of a longer old name survives.
    std::memset(dictionary.data() + offset, ' ', 8);
    std::memcpy(dictionary.data() + offset, name.data(), std::min<std::size_t>(name.size(), 8));
}

// The payload counts as elements of one byte after a head of four numbers: 10 bytes of payload
// make a record of 26.
std::string extraRecord(std::int32_t subtype, std::string_view payload) {
    std::string record;
    for (std::int32_t field :
         {std::int32_t{7}, subtype, std::int32_t{1}, static_cast<std::int32_t>(payload.size())}) {
        record.append(reinterpret_cast<const char*>(&field), 4);
    }
    record += payload;
    return record;
}

} // namespace

// False leaves the dictionary as it was, since both checks come before the first write.
bool giveUniqueShortNames(std::string& dictionary, const TargetDictionary& target) {
    std::vector<NamedRecord> named;
    std::vector<ExtraRecord> extras;
    if (!walk(dictionary, named, extras)) {
        return false;
    }
    // Each variable's records: its own, then one for each further 252-byte piece of a long text.
    std::size_t expected = 0;
    for (const TargetVariable& variable : target.variables) {
        const bool long_text =
            variable.storage == TargetStorage::text && variable.width > longestShortString;
        // A width of 256 gives 507 / 252 = 2 records, one of 600 gives 851 / 252 = 3.
        expected += long_text ? (variable.width + 251) / 252 : 1;
    }
    // This equality keeps named[record++] below within range.
    if (expected != named.size()) {
        return false;
    }
    ShortNames names;
    std::string longNames;
    std::string longTexts;
    std::size_t record = 0;
    for (const TargetVariable& variable : target.variables) {
        const std::string own = names.take(ShortNames::prefixOf(variable.name, 8));
        setName(dictionary, named[record++].nameOffset, own);
        if (!longNames.empty()) {
            longNames += '\t';
        }
        longNames.append(own).append("=").append(variable.name);
        if (variable.storage != TargetStorage::text || variable.width <= longestShortString) {
            continue;
        }
        longTexts.append(own).append("=").append(std::to_string(variable.width));
        // The explicit length is needed: taken from the bare literal, the view would end at the
        // leading null byte and be empty.
        longTexts.append(std::string_view("\0\t", 2));
        // Five characters leave room for three digits: further pieces of SATISFAC ask for SATIS1,
        // SATIS2.
        const std::string stem = own.substr(0, 5);
        for (std::uint32_t piece = 1; piece < (variable.width + 251) / 252; ++piece) {
            std::string wanted = stem;
            wanted += std::to_string(piece);
            setName(dictionary, named[record++].nameOffset, names.take(wanted));
        }
    }
    // Rewrite the long-name and long-text records, last first so that the offsets hold.
    for (auto extra = extras.rbegin(); extra != extras.rend(); ++extra) {
        // Records of other subtypes keep their bytes, and no record is added where the dictionary
        // has none.
        if (extra->subtype == 13 || extra->subtype == 14) {
            dictionary.replace(
                extra->start, extra->end - extra->start,
                extraRecord(extra->subtype, extra->subtype == 13 ? longNames : longTexts));
        }
    }
    return true;
}

} // namespace lumetra::reader
