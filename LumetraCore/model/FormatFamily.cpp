/*
 * Reduces a SAS format to its name by cutting trailing digits, periods and spaces and raising
 * ASCII letters, independent of the locale.
 */
#include "LumetraCore/model/FormatFamily.h"

namespace lumetra {

std::string sasFormatName(std::string_view format) {
    std::size_t end = format.size();
    // Digits inside the name stay: "e8601da10." loses only "10.".
    while (end > 0 && ((format[end - 1] >= '0' && format[end - 1] <= '9') ||
                       format[end - 1] == '.' || format[end - 1] == ' ')) {
        --end;
    }
    std::string name(format.substr(0, end));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

} // namespace lumetra
