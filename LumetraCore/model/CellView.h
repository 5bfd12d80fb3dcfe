#pragma once

#include "LumetraCore/model/Cell.h"

#include <string_view>

namespace lumetra {

// A cell as a scan sees it, without owning its text: valid only until the scan moves on.
//
// A number decoded from the spool keeps the text our own encoder wrote for it, which is exactly
// its displayText (except "-0.0", the JSON form of negative zero), so exports copy that text
// instead of parsing and formatting the number again, and the number is parsed only when asked.
class CellView {
public:
    Cell::Case kind = Cell::Case::number;
    std::string_view text; // a text's payload or a missing code

    static CellView ofNumber(double value) {
        CellView cell;
        cell.value = value;
        return cell;
    }
    static CellView ofEncodedNumber(std::string_view json) {
        CellView cell;
        cell.encoded = json;
        return cell;
    }
    static CellView ofText(Cell::Case kind, std::string_view text) {
        CellView cell;
        cell.kind = kind;
        cell.text = text;
        return cell;
    }
    static CellView of(const Cell& cell) {
        return cell.isNumber() ? ofNumber(*cell.numberValue()) : ofText(cell.kind(), cell.string());
    }

    double number() const;
    // An owned copy.
    Cell toCell() const {
        return kind == Cell::Case::number ? Cell::number(number())
               : kind == Cell::Case::text ? Cell::text(std::string(text))
                                          : Cell::missing(std::string(text));
    }
    // The number as our JSON encoder wrote it, or empty when it came another way.
    std::string_view encodedNumber() const { return encoded; }
    // The number's displayText, without formatting when the encoded text already is it.
    // Writes into buffer (maxNumberTextLength bytes) only when it must format.
    std::string_view numberDisplayText(char* buffer) const;

private:
    double value = 0;
    std::string_view encoded;
};

} // namespace lumetra
