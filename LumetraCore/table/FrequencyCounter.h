#pragma once

#include "LumetraCore/model/CellView.h"
#include "LumetraCore/model/Frequencies.h"
#include "LumetraCore/model/Variable.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumetra {

// Counts the distinct values of one column in one pass, and gives up (forgetting what it counted)
// once there are more than Frequencies::maxValues of them.
class FrequencyCounter {
public:
    void addNumber(double value) {
        ++total;
        if (!overflowed) {
            ++numbers[keyOf(value)];
            checkSize();
        }
    }
    // A text or a missing code.
    void addText(Cell::Case kind, std::string_view text) {
        ++total;
        if (overflowed) {
            return;
        }
        auto& counts = kind == Cell::Case::text ? texts : codes;
        auto found = counts.find(text);
        if (found == counts.end()) {
            counts.emplace(std::string(text), 1);
            checkSize();
        } else {
            ++found->second;
        }
    }
    void add(const CellView& cell) {
        if (cell.kind == Cell::Case::number) {
            addNumber(cell.number());
        } else {
            addText(cell.kind, cell.text);
        }
    }

    // The table, labels and missing values taken from variable.
    Frequencies result(const Variable& variable) const;

private:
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

    std::int64_t total = 0;
    bool overflowed = false;
    std::unordered_map<std::uint64_t, std::int64_t> numbers;
    std::map<std::string, std::int64_t, std::less<>> texts;
    std::map<std::string, std::int64_t, std::less<>> codes;
};

} // namespace lumetra
