#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace lumetra {

// The sentence to show for a failure while working on one file, naming that file once:
// errors that name it (orvo::fileNamedBy) pass unchanged, causes are prefixed with
// "<whatFailed> “name”: ", and every sentence ends with a full stop.
std::string fileFailureSentence(const std::filesystem::path& file, const std::exception& error,
                                const std::string& whatFailed = "Cannot read");

} // namespace lumetra
