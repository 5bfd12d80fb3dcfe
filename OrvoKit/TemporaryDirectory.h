#pragma once

#include <filesystem>

namespace orvo {

// The per-user temporary directory: $TMPDIR when set and non-empty, else /tmp.
// Unlike std::filesystem::temp_directory_path it does not check that the folder exists, so a
// broken $TMPDIR surfaces as the failure of whatever tries to create something there.
std::filesystem::path temporaryDirectory();

} // namespace orvo
