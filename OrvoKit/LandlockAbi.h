#pragma once

namespace orvo {

// The Landlock ABI this kernel offers (the file-access rules a process may lock itself into),
// 0 for none: the reader's sandbox uses it, and --version says it.
int landlockAbi();

} // namespace orvo
