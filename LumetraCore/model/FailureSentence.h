#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// The sentence to show for a failure while working on one file, naming that file once:
// errors that name it (orvo::fileNamedBy) pass unchanged, causes are prefixed with
// "<whatFailed> “name”: ", and every sentence ends with a full stop.
std::string fileFailureSentence(const std::filesystem::path& file, const std::exception& error,
                                const std::string& whatFailed = "Cannot read");

// What a reader that misbehaves (dies, hangs, reports nonsense or other rows than asked for) is
// told as: the file made it do so.
inline constexpr std::string_view readingVerb = "Cannot read";
inline constexpr std::string_view damagedFileCause =
    "the file is damaged (the helper stopped unexpectedly)";
// "Cannot read “name”: the file is damaged (the helper stopped unexpectedly)."
std::string damagedFileSentence(const std::string& sourceName);

} // namespace lumetra
