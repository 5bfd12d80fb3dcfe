#pragma once

#include <string>

namespace lumetra {

// A fresh random UUID in canonical upper-case form, e.g. "1B4E28BA-2FA1-11D2-883F-0016D3CCA427".
std::string randomUuid();

} // namespace lumetra
