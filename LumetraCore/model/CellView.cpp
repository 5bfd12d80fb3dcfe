/*
 * Yields a cell's number or its display text, parsing or formatting the encoded form on demand.
 */
#include "LumetraCore/model/CellView.h"

#include "LumetraCore/model/NumberText.h"

#include <charconv>

namespace lumetra {

double CellView::number() const {
    if (encoded.empty()) {
        return value;
    }
    double parsed = 0;
    // Needs no terminating null, and text that does not parse leaves parsed at 0.
    std::from_chars(encoded.data(), encoded.data() + encoded.size(), parsed);
    return parsed;
}

std::string_view CellView::numberDisplayText(char* buffer) const {
    if (!encoded.empty() && encoded != "-0.0") {
        return encoded;
    }
    return std::string_view(buffer,
                            static_cast<std::size_t>(writeNumberText(buffer, number()) - buffer));
}

} // namespace lumetra
