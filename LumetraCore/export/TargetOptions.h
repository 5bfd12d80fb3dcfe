#pragma once

#include "LumetraCore/export/ParquetOptions.h"
#include "LumetraCore/model/TransportOptions.h"

#include <cstdint>
#include <type_traits>
#include <variant>

namespace lumetra {

// The options of the formats that have their own: a SAS transport file's, a Parquet file's.
// Each export format's row says which it takes; the others take none.
using TargetOptions = std::variant<std::monostate, TransportOptions, ParquetOptions>;

// Which of them a format takes: the variant's index.
enum class OwnOptions : std::uint8_t { none, transport, parquet };
static_assert(std::is_same_v<std::variant_alternative_t<1, TargetOptions>, TransportOptions> &&
              std::is_same_v<std::variant_alternative_t<2, TargetOptions>, ParquetOptions>);

constexpr OwnOptions ownOptionsOf(const TargetOptions& options) {
    return static_cast<OwnOptions>(options.index());
}

// The options given, or else the defaults of the kind asked for.
template <typename Options> Options optionsOr(const TargetOptions& options) {
    if (const auto* given = std::get_if<Options>(&options)) {
        return *given;
    }
    return Options{};
}

} // namespace lumetra
