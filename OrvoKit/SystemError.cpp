#include "OrvoKit/SystemError.h"

#include "OrvoKit/Utf8.h"

#include <cerrno>

namespace orvo {

namespace {

std::string composeSentence(std::error_code code, std::string_view whatFailed) {
    std::string text(whatFailed);
    text += ": ";
    text += code.message();
    if (text.empty() || text.back() != '.') {
        text += '.';
    }
    return text;
}

} // namespace

SystemError::SystemError(std::error_code code, std::string_view whatFailed)
    : std::system_error(code, std::string(whatFailed)),
      sentence(composeSentence(code, whatFailed)) {}

SystemError SystemError::withSentence(std::error_code code, std::string sentence) {
    SystemError error(code, "");
    error.sentence = std::move(sentence);
    return error;
}

std::string quotedFileName(const std::filesystem::path& path) {
    std::string name = path.filename().string();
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

} // namespace orvo
