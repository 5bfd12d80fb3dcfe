#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvo {

// An operating-system failure that reads as a whole sentence naming what failed, e.g.
//   Cannot open “survey.sav”: No such file or directory.
// It stays a std::system_error, so callers can still inspect the code.
class SystemError : public std::system_error {
public:
    // namedFile: the file whatFailed names ("Cannot open “survey.sav”"), if it names one.
    SystemError(std::error_code code, std::string_view whatFailed,
                std::filesystem::path namedFile = {});

    // One whose sentence was composed elsewhere (another process), kept word for word.
    static SystemError withSentence(std::error_code code, std::string sentence,
                                    std::filesystem::path namedFile = {});

    const char* what() const noexcept override { return sentence.c_str(); }
    const std::filesystem::path& namedFile() const noexcept { return file; }

private:
    std::string sentence;
    std::filesystem::path file;
};

// "“name”" with typographic quotes, as every message shows a file: only the last path
// component, which is what the user recognises, as printableText (a name can hold any byte).
std::string quotedFileName(const std::filesystem::path& path);

// The same with the whole path, for folders, whose last component alone says little ("tmp").
std::string quotedPath(const std::filesystem::path& path);

// Throws SystemError for the current errno.
[[noreturn]] void throwSystemError(std::string_view whatFailed);
[[noreturn]] void throwSystemError(int errorNumber, std::string_view whatFailed);

// "<verb> “name”": the start of a sentence about one file, and the SystemError that goes on
// with the current errno's cause, naming that file.
std::string aboutFile(std::string_view verb, const std::filesystem::path& file);
[[noreturn]] void throwFileError(std::string_view verb, const std::filesystem::path& file);
[[noreturn]] void throwFileError(int errorNumber, std::string_view verb,
                                 const std::filesystem::path& file);

} // namespace orvo
