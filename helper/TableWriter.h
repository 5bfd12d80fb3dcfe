#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <cstdint>

namespace lumetra::helper {

// Writes one SPSS, Stata or SAS transport file with ReadStat's writer from the request frames read
// on requestDescriptor (HelperProtocol.h) to outputDescriptor. Returns the rows written; throws
// OrvoError with a sentence (without the file's name, which the application adds) when the
// request is out of shape or ReadStat refuses the data.
std::uint64_t writeTable(int requestDescriptor, int outputDescriptor, StatisticalFormat format);

} // namespace lumetra::helper
