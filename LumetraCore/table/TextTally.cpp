/*
 * Tallies texts through a hash index with linear probing over an array of entries kept in the
 * order they came. Both ways in find a slot with slotOf and grow the index before it is more than
 * half full. Entries are never removed, so an empty slot ends a probe.
 */
#include "LumetraCore/table/TextTally.h"

#include <functional>

namespace lumetra {

// Gives the text's slot, or the empty one where it belongs. The mask needs a size that is a power
// of two, and the loop needs an empty slot to end.
std::size_t TextTally::slotOf(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot] != 0) {
        if (hashes[slot] == hash && held[slots[slot] - 1].text == text) {
            return slot;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

void TextTally::grow() {
    const std::size_t size = slots.empty() ? 1024 : slots.size() * 2;
    slots.assign(size, 0);
    hashes.assign(size, 0);
    const std::hash<std::string_view> hashOf;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const std::uint64_t hash = hashOf(held[i].text);
        const std::size_t slot = slotOf(held[i].text, hash);
        slots[slot] = static_cast<std::uint32_t>(i + 1);
        hashes[slot] = hash;
    }
}

// At the limit a text already held is still counted. The 513th text doubles 1024 slots, as 513 * 2
// = 1026.
bool TextTally::add(std::string_view text, double weight, std::size_t limit) {
    if (slots.empty()) {
        grow();
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    std::size_t slot = slotOf(text, hash);
    if (slots[slot] == 0) {
        if (held.size() >= limit) {
            return false;
        }
        // At most half full, so that a probe ends soon.
        if ((held.size() + 1) * 2 > slots.size()) {
            grow();
            // Growing moved the entries and changed the mask, so the slot found before no longer
            // holds.
            slot = slotOf(text, hash);
        }
        held.push_back({std::string(text), 0, 0});
        slots[slot] = static_cast<std::uint32_t>(held.size());
        hashes[slot] = hash;
    }
    Entry& entry = held[slots[slot] - 1];
    ++entry.count;
    entry.weight += weight;
    return true;
}

// The text must not be held already: its new entry would take over the slot of the old one.
void TextTally::put(std::string text, std::int64_t count, double weight) {
    if (slots.empty() || (held.size() + 1) * 2 > slots.size()) {
        grow();
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::size_t slot = slotOf(text, hash);
    held.push_back({std::move(text), count, weight});
    slots[slot] = static_cast<std::uint32_t>(held.size());
    hashes[slot] = hash;
}

} // namespace lumetra
