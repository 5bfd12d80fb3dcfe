/*
 * Chooses the advice that follows a failure's sentence by the exception's dynamic type. The hint
 * starts with a space so that it can be appended directly.
 */
#include "LumetraCore/model/DamagedFileError.h"

namespace lumetra {

std::string remedyHint(const std::exception& error, const EdgeRemedies& edge) {
    std::string hint(1, ' ');
    if (const auto* damaged = dynamic_cast<const DamagedFileError*>(&error)) {
        return hint.append(edge.openDamaged).append(" opens ").append(damaged->whatOpens) + ".";
    }
    if (dynamic_cast<const EncodingError*>(&error) != nullptr) {
        return hint.append(edge.chooseEncoding).append(" reads it in another.");
    }
    return {};
}

} // namespace lumetra
