#pragma once

#include <string>

namespace lumetra {

// How a SAS transport file is written.
struct TransportOptions {
    // 5 (names of 8 capitals, labels of 40 bytes, texts of 200) or 8.
    int version = 8;
    // The member's (data set's) name; empty for one made from the file's name.
    std::string dataset = {};
    // Texts longer than the version keeps are cut (and counted) instead of refused.
    bool cutLongTexts = false;
    // The name, without its extension, of which the member's name is made when none is given:
    // a batch's source's; else the export takes the file written's.
    std::string fileStem = {};

    friend bool operator==(const TransportOptions&, const TransportOptions&) = default;
};

} // namespace lumetra
