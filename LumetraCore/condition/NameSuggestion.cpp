/*
 * Finds the closest known name to a mistyped one, to offer as a suggestion. nearestName lowers
 * both sides, skips names whose length alone rules them out and keeps the smallest result of
 * editDistance, which fills a table of prefix distances. Nothing is returned when even the best
 * lies beyond the limit.
 */
#include "LumetraCore/condition/NameSuggestion.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace lumetra {

namespace {

std::string folded(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Edits from a to b, adjacent swaps counting one; gives up past `most`.
std::size_t editDistance(const std::string& a, const std::string& b, std::size_t most) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > most) {
        return most + 1;
    }
    // d[i][j] is the distance between the first i letters of a and the first j of b, so row 0 and
    // column 0 are pure additions or drops.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

} // namespace

std::optional<std::string_view> nearestName(std::string_view typed,
                                            const std::vector<std::string_view>& names) {
    const std::string wanted = folded(typed);
    const std::size_t most = std::max<std::size_t>(1, wanted.size() / 3);
    std::optional<std::string_view> best;
    // Starting one past the limit admits only distances up to most: "regoin" has 6 letters, so
    // most is 2, and "region", one swap away, is taken. A tie keeps the earlier name.
    std::size_t bestDistance = most + 1;
    for (std::string_view name : names) {
        // Long names cost a table each; one far longer or shorter is never the one meant.
        if (name.size() > wanted.size() + most + 1 || name.size() + most + 1 < wanted.size()) {
            continue;
        }
        const std::size_t distance = editDistance(wanted, folded(name), most);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

} // namespace lumetra
