#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Counts of distinct texts in a flat table: open addressing over each text's hash, the texts
// and their counts in one array. A column of a million texts is looked up a million times; a
// hash map of nodes spent most of that time waiting on memory.
class TextTally {
public:
    struct Entry {
        std::string text;
        std::int64_t count = 0;
        double weight = 0;
    };

    // Adds a row of the text and its weight; false, adding nothing, when the text is new and
    // the tally already holds `limit` texts.
    bool add(std::string_view text, double weight, std::size_t limit);
    // Puts in a text with what was counted of it before.
    void put(std::string text, std::int64_t count, double weight);

    const std::vector<Entry>& entries() const { return held; }
    std::size_t size() const { return held.size(); }

private:
    std::size_t slotOf(std::string_view text, std::uint64_t hash) const;
    void grow();

    std::vector<Entry> held;
    // Each slot: the entry's index + 1 (0 for an empty slot), and the hash beside it, which
    // spares most of the comparisons of texts.
    std::vector<std::uint32_t> slots;
    std::vector<std::uint64_t> hashes;
};

} // namespace lumetra
