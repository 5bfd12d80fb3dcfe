#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace lumetra {

// The name among `names` a mistyped one most likely meant: the closest by edit distance
// (letters changed, added, dropped or swapped, ignoring case), if it is close enough to be
// worth saying (at most a third of the name's letters, and at least one).
std::optional<std::string_view> nearestName(std::string_view typed,
                                            const std::vector<std::string_view>& names);

} // namespace lumetra
