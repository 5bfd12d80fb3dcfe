/*
 * Puts value labels into reading order, either all of them or only the first few. The full version
 * sorts copies of the pairs; the short one sorts light entries that point into the caller's set
 * and copies just those it returns. Both apply the same three rules, written out once in each, so
 * a change to one has to be made in the other.
 */
#include "LumetraCore/model/ValueLabelOrder.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace lumetra {

namespace {

// The whole code must be a number: "12" parses, while "12a" stops before its end and counts as
// text. So do an empty code, one with a leading space or plus sign, and one too large for a
// double, such as "1e999".
std::optional<double> numericCode(const std::string& code) {
    double value = 0;
    auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error != std::errc() || end != code.data() + code.size() || code.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// A label's place in the reading order, its code parsed once.
struct Place {
    std::optional<double> number;
    // Points into the set being ordered, which must outlive the entry.
    const ValueLabels::value_type* entry;

    bool operator<(const Place& other) const {
        if (number && other.number) {
            return *number < *other.number;
        }
        // Just one of the two is a number here, and that one goes first.
        if (number || other.number) {
            return number.has_value();
        }
        return entry->first < other.entry->first;
    }
};

std::vector<std::pair<std::string, std::string>> firstOrderedValueLabels(const ValueLabels& labels,
                                                                         std::size_t limit) {
    std::vector<Place> places;
    places.reserve(labels.size());
    for (const auto& entry : labels) {
        places.push_back({numericCode(entry.first), &entry});
    }
    // Sorting up to a position past the end would be undefined, so a limit of 12 on 5 labels
    // becomes 5.
    const auto kept = static_cast<std::ptrdiff_t>(std::min(limit, places.size()));
    std::partial_sort(places.begin(), places.begin() + kept, places.end());
    std::vector<std::pair<std::string, std::string>> first;
    first.reserve(static_cast<std::size_t>(kept));
    for (auto place = places.begin(); place != places.begin() + kept; ++place) {
        first.push_back(*place->entry);
    }
    return first;
}

std::vector<std::pair<std::string, std::string>> orderedValueLabels(const ValueLabels& labels) {
    std::vector<std::pair<std::string, std::string>> ordered(labels.begin(), labels.end());
    // Codes of equal value, such as "1" and "1.0", keep the order they have in the set.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& left, const auto& right) {
        auto leftNumber = numericCode(left.first);
        auto rightNumber = numericCode(right.first);
        if (leftNumber && rightNumber) {
            return *leftNumber < *rightNumber;
        }
        if (leftNumber || rightNumber) {
            return leftNumber.has_value();
        }
        return left.first < right.first;
    });
    return ordered;
}

} // namespace lumetra
