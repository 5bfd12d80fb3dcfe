/*
 * Renames a .sav dictionary's variable records in place. One walk collects where the name fields
 * and the extension records lie, and the records are counted against the target's variables before
 * the first byte is changed, so a refusal leaves the dictionary and shortNames as they were. Then
 * one pass over the variables writes the 8-byte names and gathers new payloads for subtypes 13 and
 * 14. These replace the old records last, because they may change the dictionary's length.
 */
#include "helper/SavShortNames.h"

#include "helper/SavDictionaryWalk.h"
#include "helper/SavExtensionWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace lumetra::helper {

namespace {

constexpr std::uint32_t longestShortString = 255;

// Where the names of the variable records are (continuations left out), and the extension
// records whose payload is replaced.
struct Records {
    std::vector<std::uint64_t> names;
    struct Extension {
        std::uint64_t start;
        std::uint64_t end;
        std::int32_t subtype;
    };
    std::vector<Extension> extensions;

    // Offsets are kept in file order, which must be the order of the target's variables: names are
    // later given out by position alone.
    void variable(std::int32_t type, std::uint64_t nameOffset) {
        if (type != -1) {
            names.push_back(nameOffset);
        }
    }
    void extension(std::uint64_t start, std::uint64_t end, std::int32_t subtype) {
        extensions.push_back({start, end, subtype});
    }
};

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
            // größe gives GR, since the bytes of ö end the prefix, and 2nd gives an empty one,
            // since a digit cannot come first.
            if (prefix.size() == length || !isPlainNameCharacter(c, prefix.empty())) {
                break;
            }
            prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return prefix;
    }

    // Names are compared byte for byte, so wanted must be in capitals for them to differ without
    // regard to case. After TEMPERAT is taken, a second TEMPERAT becomes V1; if a variable v1 has
    // already taken that, it becomes V2.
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
    std::memset(dictionary.data() + offset, ' ', 8);
    std::memcpy(dictionary.data() + offset, name.data(), std::min<std::size_t>(name.size(), 8));
}

} // namespace

bool giveUniqueShortNames(std::string& dictionary, const TargetDictionary& target,
                          std::vector<std::string>* shortNames) {
    DictionaryInMemory file(dictionary);
    Records records;
    if (!walkSavDictionary(file, records) || file.offset() != dictionary.size()) {
        return false;
    }
    const std::vector<std::uint64_t>& named = records.names;
    // Each variable's records: its own, then one for each further 252-byte piece of a long text.
    std::size_t expected = 0;
    for (const TargetVariable& variable : target.variables) {
        const bool long_text =
            variable.storage == TargetStorage::text && variable.width > longestShortString;
        // A width of 256 needs (256 + 251) / 252 = 2 records, and 600 needs 3.
        expected += long_text ? (variable.width + 251) / 252 : 1;
    }
    if (expected != named.size()) {
        return false;
    }
    ShortNames names;
    std::string longNames;
    std::string longTexts;
    std::size_t record = 0;
    for (const TargetVariable& variable : target.variables) {
        const std::string own = names.take(ShortNames::prefixOf(variable.name, 8));
        setName(dictionary, named[record++], own);
        if (shortNames != nullptr) {
            shortNames->push_back(own);
        }
        if (!longNames.empty()) {
            longNames += '\t';
        }
        longNames.append(own).append("=").append(variable.name);
        if (variable.storage != TargetStorage::text || variable.width <= longestShortString) {
            continue;
        }
        longTexts.append(own).append("=").append(std::to_string(variable.width));
        // The explicit length keeps the zero byte, at which a plain literal would end.
        longTexts.append(std::string_view("\0\t", 2));
        // Five characters leave three of the eight for the piece number: TEMPERAT, 600 bytes wide,
        // has the further pieces TEMPE1 and TEMPE2. They go through take() too, so a piece does
        // not share its name with a variable.
        const std::string stem = own.substr(0, 5);
        for (std::uint32_t piece = 1; piece < (variable.width + 251) / 252; ++piece) {
            std::string wanted = stem;
            wanted += std::to_string(piece);
            setName(dictionary, named[record++], names.take(wanted));
        }
    }
    // Rewrite the long-name and long-text records, last first so that the offsets hold.
    for (auto extra = records.extensions.rbegin(); extra != records.extensions.rend(); ++extra) {
        if (extra->subtype == 13 || extra->subtype == 14) {
            dictionary.replace(
                extra->start, extra->end - extra->start,
                savExtensionRecord(extra->subtype, extra->subtype == 13 ? longNames : longTexts));
        }
    }
    return true;
}

} // namespace lumetra::helper
