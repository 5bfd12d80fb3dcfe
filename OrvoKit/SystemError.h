#pragma once

#include "OrvoKit/OrvoError.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvo {

// An operating-system failure that reads as a whole sentence naming what failed, e.g.
//   Cannot open “survey.sav”: No such file or directory.
// A Failure of the system's code, about a file unless told otherwise.
class SystemError : public OrvoError {
public:
    // namedFile: the file whatFailed names ("Cannot open “survey.sav”"), if it names one.
    SystemError(std::error_code code, std::string_view whatFailed,
                std::filesystem::path namedFile = {}, FailureKind kind = FailureKind::file);

    // One whose sentence was composed elsewhere (another process, an edge), kept word for word.
    static SystemError withSentence(std::error_code code, std::string sentence,
                                    std::filesystem::path namedFile = {},
                                    FailureKind kind = FailureKind::file);

    const std::error_code& code() const noexcept { return failure().code; }
    const std::filesystem::path& namedFile() const noexcept { return failure().file; }

private:
    explicit SystemError(Failure failure) : OrvoError(std::move(failure)) {}
};

// "“name”" with typographic quotes, as every message shows a file: only the last path
// component, which is what the user recognises, as printableText (a name can hold any byte).
std::string quotedFileName(const std::filesystem::path& path);

// The same with the whole path, for folders, whose last component alone says little ("tmp").
std::string quotedPath(const std::filesystem::path& path);

// Throws the failure of `error` told in other words (an edge's, naming namedFile), its kind and
// code kept: a SystemError where the system said why, else an OrvoError.
[[noreturn]] void throwReworded(const std::exception& error, std::string sentence,
                                std::filesystem::path namedFile);

// Throws SystemError for the current errno.
[[noreturn]] void throwSystemError(std::string_view whatFailed,
                                   FailureKind kind = FailureKind::file);
[[noreturn]] void throwSystemError(int errorNumber, std::string_view whatFailed,
                                   FailureKind kind = FailureKind::file);

// "<verb> “name”": the start of a sentence about one file, and the SystemError that goes on
// with the current errno's cause, naming that file.
std::string aboutFile(std::string_view verb, const std::filesystem::path& file);
[[noreturn]] void throwFileError(std::string_view verb, const std::filesystem::path& file);
[[noreturn]] void throwFileError(int errorNumber, std::string_view verb,
                                 const std::filesystem::path& file);

} // namespace orvo
