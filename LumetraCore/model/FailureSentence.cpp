/*
 * Words the failure of work on a file as one sentence that names the file and ends with
 * punctuation.
 */
#include "LumetraCore/model/FailureSentence.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

namespace lumetra {

std::string fileFailureSentence(const std::filesystem::path& file, const std::exception& error,
                                const std::string& whatFailed) {
    const orvo::Failure failure = orvo::failureOf(error);
    // Files are named by their last component, so that is what tells the same file.
    const bool namesThisFile = !failure.file.empty() && failure.file.filename() == file.filename();
    // A detail about /data/a.sav passes as it is when the failure names a.sav; otherwise the
    // prefix with the file's name goes in front.
    std::string sentence = failure.detail;
    if (!namesThisFile) {
        sentence = orvo::aboutFile(whatFailed, file) + ": " + sentence;
    }
    // Emptiness is tested first because back() needs a character.
    if (sentence.empty() ||
        (sentence.back() != '.' && sentence.back() != '!' && sentence.back() != '?')) {
        sentence += '.';
    }
    return sentence;
}

std::string damagedFileSentence(const std::string& sourceName) {
    return orvo::aboutFile(readingVerb, sourceName) + ": " + std::string(damagedFileCause) + ".";
}

} // namespace lumetra
