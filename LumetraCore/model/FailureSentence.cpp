#include "LumetraCore/model/FailureSentence.h"

#include "OrvoKit/SystemError.h"

namespace lumetra {

std::string fileFailureSentence(const std::filesystem::path& file, const std::exception& error,
                                const std::string& whatFailed) {
    const std::string quoted = orvo::quotedFileName(file);
    std::string sentence = error.what();
    if (sentence.find(quoted) == std::string::npos) {
        sentence = whatFailed + " " + quoted + ": " + sentence;
    }
    if (sentence.empty() ||
        (sentence.back() != '.' && sentence.back() != '!' && sentence.back() != '?')) {
        sentence += '.';
    }
    return sentence;
}

} // namespace lumetra
