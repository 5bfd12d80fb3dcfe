/*
 * Turns the per-value tallies of one column into a finished frequency table. Once the distinct
 * values pass the limit, the tallies are dropped and the table carries just its totals, while a
 * column of texts alone goes on being counted in manyTexts. Rows must all be added before result
 * or countedTexts is called, as both read the state as it stands and change nothing.
 */
#include "LumetraCore/table/FrequencyCounter.h"

#include "LumetraCore/model/UnicodeText.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace lumetra {

void FrequencyCounter::overflow() {
    overflowed = true;
    // A column of texts (and missing codes) alone keeps its texts' counts for a chart.
    countsManyTexts = numbers.empty();
    if (countsManyTexts) {
        // The row that passed the limit was tallied before the size check, so it is carried over
        // here with the rest; this must come before the maps are emptied.
        for (auto& [text, tally] : texts) {
            manyTexts.put(text, tally.count, tally.weight);
        }
    }
    numbers = {};
    texts = {};
    codes = {};
}

void FrequencyCounter::countManyTexts(std::string_view text, double weight) {
    // A refusal ends the counting for good: with countsManyTexts off, addText stops calling here
    // and countedTexts returns nothing.
    if (!manyTexts.add(text, weight, maxCountedTexts)) {
        countsManyTexts = false; // as many texts as rows, near enough: nothing to chart
        manyTexts = {};
    }
}

std::vector<FrequencyRow> FrequencyCounter::countedTexts(const Variable& variable) const {
    std::vector<FrequencyRow> lines;
    if (!overflowed || !countsManyTexts) {
        return lines;
    }
    lines.reserve(manyTexts.size());
    for (const TextTally::Entry& entry : manyTexts.entries()) {
        FrequencyRow line;
        line.value = Cell::text(entry.text);
        line.status = variable.isMissing(line.value) ? FrequencyRow::Status::userMissing
                                                     : FrequencyRow::Status::valid;
        line.count = entry.count;
        if (weighted) {
            line.weightedCount = entry.weight;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

Frequencies FrequencyCounter::result(const Variable& variable) const {
    Frequencies table;
    table.total = total;
    if (weighted) {
        table.weightedTotal = totalWeight;
        // These rows are not part of total, since skipUnweighted counts them apart.
        table.rowsWithoutWeight = rowsWithoutWeight;
    }
    // The totals above stay right after an overflow because they grow with each added row, tallied
    // or not.
    if (overflowed) {
        table.tooManyValues = true;
        return table;
    }
    using Status = FrequencyRow::Status;
    auto row = [&](Cell value, const Tally& tally) {
        FrequencyRow line;
        // A missing code is tested first, so it stays system-missing whatever the variable
        // declares. Status and label both read value, so they must be settled before it is moved
        // into the line.
        line.status = value.isMissingCode()       ? Status::systemMissing
                      : variable.isMissing(value) ? Status::userMissing
                                                  : Status::valid;
        auto label = variable.labels.find(value.displayText());
        if (label != variable.labels.end()) {
            line.label = label->second;
        }
        line.value = std::move(value);
        line.count = tally.count;
        if (weighted) {
            line.weightedCount = tally.weight;
        }
        return line;
    };
    std::vector<FrequencyRow> lines;
    lines.reserve(numbers.size() + texts.size() + codes.size());
    std::vector<std::pair<double, Tally>> sortedNumbers;
    sortedNumbers.reserve(numbers.size());
    for (const auto& [key, count] : numbers) {
        // Keys are the bits of the doubles in a hash map, so they are turned back into numbers to
        // be sorted by value.
        sortedNumbers.emplace_back(std::bit_cast<double>(key), count);
    }
    // NaN, which no file should hold as a value, goes last instead of breaking the order.
    std::sort(sortedNumbers.begin(), sortedNumbers.end(), [](const auto& a, const auto& b) {
        return !std::isnan(a.first) && (std::isnan(b.first) || a.first < b.first);
    });
    for (const auto& [value, count] : sortedNumbers) {
        lines.push_back(row(Cell::number(value), count));
    }
    std::vector<std::pair<std::string, Tally>> sortedTexts(texts.begin(), texts.end());
    // Texts arrive in the map's byte order, and a stable sort keeps that order between texts that
    // compare as equal.
    std::stable_sort(sortedTexts.begin(), sortedTexts.end(), [](const auto& a, const auto& b) {
        return compareCanonically(a.first, b.first) < 0;
    });
    for (const auto& [value, count] : sortedTexts) {
        lines.push_back(row(Cell::text(value), count));
    }
    for (const auto& [code, count] : codes) {
        lines.push_back(row(Cell::missing(code), count));
    }
    // Valid values first, then user-missing, then missing codes, each in value order.
    std::stable_partition(lines.begin(), lines.end(),
                          [](const FrequencyRow& line) { return line.status == Status::valid; });
    std::stable_partition(lines.begin(), lines.end(), [](const FrequencyRow& line) {
        return line.status != Status::systemMissing;
    });

    // What the percentages are of: each line's count, or its weight.
    auto amount = [&](const FrequencyRow& line) {
        // Safe to dereference when weighted, as row has then set weightedCount on every line.
        return weighted ? *line.weightedCount : static_cast<double>(line.count);
    };
    double validAmount = 0;
    for (const FrequencyRow& line : lines) {
        if (line.status == Status::valid) {
            table.validCount += line.count;
            validAmount += amount(line);
        }
    }
    if (weighted) {
        table.weightedValid = validAmount;
    }
    // Percent is of all counted rows, validPercent of the valid ones. Valid counts 3 and 1 with 4
    // missing give percents 37.5, 12.5 and 50, valid percents 75 and 25, and cumulative 75 and
    // 100.
    const double totalAmount = weighted ? totalWeight : static_cast<double>(total);
    double runningValid = 0;
    for (FrequencyRow& line : lines) {
        line.percent = 100.0 * amount(line) / totalAmount;
        if (line.status == Status::valid) {
            runningValid += amount(line);
            line.validPercent = 100.0 * amount(line) / validAmount;
            // From the running amount, not a sum of rounded percents: the last line is 100.
            line.cumulativePercent = 100.0 * runningValid / validAmount;
        }
    }
    table.rows = std::move(lines);
    return table;
}

} // namespace lumetra
