#pragma once

#include "LumetraCore/append/AppendPlan.h"

#include <string>
#include <string_view>

namespace lumetra {

// The plan as a person reads it before anything is written: the files, each variable with the
// file it comes from and the files that lack it, then every finding and what is done about it
// (or, findingsFirst, the findings before the files, where a window shows them at once).
std::string appendPlanText(const AppendPlan& plan, bool findingsFirst = false);

// The same for programs: {"files":[…],"variables":[{"name","kind","from","absentFrom"}…],
// "findings":[{"kind","variable","sentence"}…],"refusal":…}.
std::string appendPlanJson(const AppendPlan& plan);

// "labelConflict", "widened", … as the JSON names a finding.
std::string_view findingKindName(AppendFindingKind kind);

} // namespace lumetra
