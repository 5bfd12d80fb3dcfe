/*
 * Builds the sentence for a system failure and throws it together with its error code. The
 * overloads without an error number read errno first and pass it on, before any text is composed
 * that could change it. Callers must therefore invoke them directly after the failing call, or
 * save the number and pass it themselves.
 */
#include "OrvoKit/SystemError.h"

#include "OrvoKit/Utf8.h"

#include <cerrno>

namespace orvo {

namespace {

std::string composeSentence(std::error_code code, std::string_view whatFailed) {
    std::string text(whatFailed);
    text += ": ";
    text += code.message();
    // Adds the full stop only when the system's message does not already end in one.
    if (text.empty() || text.back() != '.') {
        text += '.';
    }
    return text;
}

} // namespace

SystemError::SystemError(std::error_code code, std::string_view whatFailed,
                         std::filesystem::path namedFile)
    : std::system_error(code, std::string(whatFailed)), sentence(composeSentence(code, whatFailed)),
      file(std::move(namedFile)) {}

// The constructor composes a sentence from the code first; it is then overwritten, while the code
// and the named file stay.
SystemError SystemError::withSentence(std::error_code code, std::string sentence,
                                      std::filesystem::path namedFile) {
    SystemError error(code, "", std::move(namedFile));
    error.sentence = std::move(sentence);
    return error;
}

std::string quotedFileName(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    // A path ending in a slash, such as "/data/", has no last component, so the whole path is
    // shown instead.
    if (name.empty()) {
        name = path.string();
    }
    return "\u201C" + printableText(name) + "\u201D";
}

std::string quotedPath(const std::filesystem::path& path) {
    return "\u201C" + printableText(path.string()) + "\u201D";
}

void throwSystemError(std::string_view whatFailed) {
    throwSystemError(errno, whatFailed);
}

void throwSystemError(int errorNumber, std::string_view whatFailed) {
    throw SystemError(std::error_code(errorNumber, std::generic_category()), whatFailed);
}

std::string aboutFile(std::string_view verb, const std::filesystem::path& file) {
    return std::string(verb) + " " + quotedFileName(file);
}

void throwFileError(std::string_view verb, const std::filesystem::path& file) {
    throwFileError(errno, verb, file);
}

void throwFileError(int errorNumber, std::string_view verb, const std::filesystem::path& file) {
    throw SystemError(std::error_code(errorNumber, std::generic_category()), aboutFile(verb, file),
                      file);
}

} // namespace orvo
