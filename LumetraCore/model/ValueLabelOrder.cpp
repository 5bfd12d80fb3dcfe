/*
 * Sorts value labels for reading by parsing each pair of codes as numbers and falling back to
 * their text. Codes of equal value, such as "1" and "1.0", keep the map's order because the sort
 * is stable.
 */
#include "LumetraCore/model/ValueLabelOrder.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace lumetra {

namespace {

std::optional<double> numericCode(const std::string& code) {
    double value = 0;
    auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    // The number must take up the whole code: "12a" stops at the "a" and is ordered as text.
    if (error != std::errc() || end != code.data() + code.size() || code.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::vector<std::pair<std::string, std::string>> orderedValueLabels(const ValueLabels& labels) {
    std::vector<std::pair<std::string, std::string>> ordered(labels.begin(), labels.end());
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
