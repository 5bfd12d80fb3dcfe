#include "LumetraCore/model/DamagedFileError.h"

namespace lumetra {

std::string damagedFileHint(const std::exception& error, std::string_view howToOpen) {
    const auto* damaged = dynamic_cast<const DamagedFileError*>(&error);
    if (damaged == nullptr) {
        return {};
    }
    std::string hint(1, ' ');
    hint.append(howToOpen).append(" opens ").append(damaged->whatOpens).append(".");
    return hint;
}

} // namespace lumetra
