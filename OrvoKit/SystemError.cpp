/*
 * Builds and throws errors that carry a system code together with a readable sentence. The throw
 * helpers turn errno or a given number into a generic-category code, and the public constructor
 * composes the sentence as subject, colon, system message and full stop. Both that constructor and
 * withSentence pass the kind through kindOf, so running out of descriptors or memory overrides the
 * kind the caller asked for.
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
    // The full stop is added only when the system's message does not bring one.
    if (text.empty() || text.back() != '.') {
        text += '.';
    }
    return text;
}

// What the code says of itself: a process out of descriptors or memory is that, whatever it was
// doing.
FailureKind kindOf(std::error_code code, FailureKind asked) {
    // Comparing with std::errc matches by meaning, so a code from the system category counts as
    // well as one from the generic category.
    if (code == std::errc::too_many_files_open ||
        code == std::errc::too_many_files_open_in_system || code == std::errc::not_enough_memory) {
        return FailureKind::resources;
    }
    return asked;
}

} // namespace

SystemError::SystemError(std::error_code code, std::string_view whatFailed,
                         std::filesystem::path namedFile, FailureKind kind)
    : OrvoError(Failure{kindOf(code, kind), code, composeSentence(code, whatFailed),
                        std::move(namedFile)}) {}

SystemError SystemError::withSentence(std::error_code code, std::string sentence,
                                      std::filesystem::path namedFile, FailureKind kind) {
    return SystemError(
        Failure{kindOf(code, kind), code, std::move(sentence), std::move(namedFile)});
}

std::string quotedFileName(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    // A path such as /tmp/ has an empty last component, so the whole path is shown instead.
    if (name.empty()) {
        name = path.string();
    }
    return "\u201C" + printableText(name) + "\u201D";
}

std::string quotedPath(const std::filesystem::path& path) {
    return "\u201C" + printableText(path.string()) + "\u201D";
}

void throwReworded(const std::exception& error, std::string sentence,
                   std::filesystem::path namedFile) {
    Failure failure = failureOf(error);
    // A zero code converts to false: there is no system cause to keep, so a plain OrvoError is
    // thrown.
    if (failure.code) {
        throw SystemError::withSentence(failure.code, std::move(sentence), std::move(namedFile),
                                        failure.kind);
    }
    failure.detail = std::move(sentence);
    failure.file = std::move(namedFile);
    throw OrvoError(std::move(failure));
}

void throwSystemError(std::string_view whatFailed, FailureKind kind) {
    throwSystemError(errno, whatFailed, kind);
}

void throwSystemError(int errorNumber, std::string_view whatFailed, FailureKind kind) {
    throw SystemError(std::error_code(errorNumber, std::generic_category()), whatFailed, {}, kind);
}

std::string aboutFile(std::string_view verb, const std::filesystem::path& file) {
    return std::string(verb) + " " + quotedFileName(file);
}

void throwFileError(std::string_view verb, const std::filesystem::path& file) {
    // errno is read before aboutFile builds its strings, since an allocation could change it.
    throwFileError(errno, verb, file);
}

void throwFileError(int errorNumber, std::string_view verb, const std::filesystem::path& file) {
    throw SystemError(std::error_code(errorNumber, std::generic_category()), aboutFile(verb, file),
                      file);
}

} // namespace orvo
