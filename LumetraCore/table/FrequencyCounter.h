#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/Variable.h"
#include "LumetraCore/table/TextTally.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumetra {

// Counts the distinct values of one column in one pass, and gives up (forgetting what it counted)
// once there are more than Frequencies::maxValues of them.
//
// Weighted, each row adds its weight beside its count, and the percentages are of the weights.
class FrequencyCounter {
public:
    void addNumber(double value, double weight = 1) {
        ++total;
        totalWeight += weight;
        if (!overflowed) {
            numbers[keyOf(value)].add(weight);
            checkSize();
        }
    }
    // A text or a missing code.
    void addText(Cell::Case kind, std::string_view text, double weight = 1) {
        ++total;
        totalWeight += weight;
        if (overflowed) {
            if (kind == Cell::Case::text && countsManyTexts) {
                countManyTexts(text, weight);
            }
            return;
        }
        auto& counts = kind == Cell::Case::text ? texts : codes;
        auto found = counts.find(text);
        if (found == counts.end()) {
            counts.emplace(std::string(text), Tally{}).first->second.add(weight);
            checkSize();
        } else {
            found->second.add(weight);
        }
    }
    void add(const CellView& cell, double weight = 1) {
        if (cell.kind == Cell::Case::number) {
            addNumber(cell.number(), weight);
        } else {
            addText(cell.kind, cell.text, weight);
        }
    }
    // The table is weighted (whether or not a row comes).
    void weigh() { weighted = true; }
    // Weighted: a row left out for want of a usable weight. Its value is still listed, with
    // nothing counted, as PSPP's FREQUENCIES lists it (a category of such rows only shows 0).
    void skipUnweighted(const CellView& cell) {
        ++rowsWithoutWeight;
        if (overflowed) {
            return;
        }
        if (cell.kind == Cell::Case::number) {
            numbers.try_emplace(keyOf(cell.number()));
        } else {
            auto& counts = cell.kind == Cell::Case::text ? texts : codes;
            if (counts.find(cell.text) == counts.end()) {
                counts.emplace(std::string(cell.text), Tally{});
            }
        }
        checkSize();
    }

    // The table, labels and missing values taken from variable.
    Frequencies result(const Variable& variable) const;

    // A text column of too many distinct texts for a table is still counted, up to this many
    // texts, so that a chart can show its most frequent ones.
    static constexpr std::size_t maxCountedTexts = 100000;
    // Those texts' lines (unordered), when the table gave up on a column of texts alone and
    // they were no more than maxCountedTexts; empty otherwise.
    std::vector<FrequencyRow> countedTexts(const Variable& variable) const;

private:
    struct Tally {
        std::int64_t count = 0;
        double weight = 0;
        void add(double rowWeight) {
            ++count;
            weight += rowWeight;
        }
    };

    // 0.0 and -0.0 are one value, as are all NaNs; otherwise a value is its bits.
    static std::uint64_t keyOf(double value) {
        if (value == 0) {
            value = 0.0;
        } else if (std::isnan(value)) {
            value = std::numeric_limits<double>::quiet_NaN();
        }
        return std::bit_cast<std::uint64_t>(value);
    }
    void checkSize() {
        if (numbers.size() + texts.size() + codes.size() > Frequencies::maxValues) {
            overflow();
        }
    }
    void overflow();
    void countManyTexts(std::string_view text, double weight);

    std::int64_t total = 0;
    double totalWeight = 0;
    bool weighted = false;
    std::int64_t rowsWithoutWeight = 0;
    bool overflowed = false;
    std::unordered_map<std::uint64_t, Tally> numbers;
    std::map<std::string, Tally, std::less<>> texts;
    std::map<std::string, Tally, std::less<>> codes;
    // Past the table's limit, a column of texts alone goes on being counted here.
    bool countsManyTexts = false;
    TextTally manyTexts;
};

} // namespace lumetra
