#include "LumetraCore/model/FailureSentence.h"

#include "LumetraCore/helper/ReportMessages.h"
#include "LumetraCore/model/DamagedFileError.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace lumetra {
namespace {

// An edge names the file it worked on once: an error that names that same file passes as it is,
// any other (a cause, or a sentence about another file) gets the edge's verb and file.
TEST(FailureSentence, NamesTheFileOnce) {
    const std::filesystem::path file = "/data/survey.sav";
    const std::error_code noSpace(ENOSPC, std::generic_category());
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string expected;
    };
    const Case cases[] = {
        {"a cause", [] { throw orvo::OrvoError("the file is damaged"); },
         "Cannot read \u201Csurvey.sav\u201D: the file is damaged."},
        {"a sentence naming the file",
         [&] { throw orvo::OrvoError("Row 2 of \u201Csurvey.sav\u201D is cut.", file); },
         "Row 2 of \u201Csurvey.sav\u201D is cut."},
        {"a sentence that quotes the name but is about another file",
         [] {
             throw orvo::OrvoError(
                 "The catalog \u201Cf.sas7bcat\u201D names \u201Csurvey.sav\u201D", "f.sas7bcat");
         },
         "Cannot read \u201Csurvey.sav\u201D: The catalog \u201Cf.sas7bcat\u201D names "
         "\u201Csurvey.sav\u201D."},
        {"a system error naming the file",
         [&] { orvo::throwFileError(ENOSPC, "Cannot write", file); },
         "Cannot write \u201Csurvey.sav\u201D: No space left on device."},
        {"a system error as a cause",
         [&] { throw orvo::SystemError(noSpace, "Cannot write the spool"); },
         "Cannot read \u201Csurvey.sav\u201D: Cannot write the spool: No space left on device."},
        {"an error of the library", [] { throw std::runtime_error("bad alloc"); },
         "Cannot read \u201Csurvey.sav\u201D: bad alloc."},
    };
    for (const Case& test : cases) {
        try {
            test.raise();
            ADD_FAILURE() << test.what;
        } catch (const std::exception& error) {
            EXPECT_EQ(fileFailureSentence(file, error), test.expected) << test.what;
        }
    }
}

// The helper's failure keeps what it is across the pipe: system error or not, its code, and
// whether its sentence already names the file.
TEST(FailureSentence, AHelperFailureCrossesThePipeWhole) {
    using namespace reportMessages;
    const HelperFailure named =
        decodeFailure(encodeFailure(orvo::OrvoError("Cannot read \u201Cx\u201D: cut.", "x")));
    EXPECT_FALSE(named.isSystemError);
    EXPECT_TRUE(named.namesFile);
    EXPECT_EQ(named.sentence, "Cannot read \u201Cx\u201D: cut.");

    const HelperFailure system = decodeFailure(
        encodeFailure(orvo::SystemError(std::error_code(EFBIG, std::generic_category()), "W")));
    EXPECT_TRUE(system.isSystemError);
    EXPECT_FALSE(system.namesFile);
    EXPECT_EQ(system.errorNumber, EFBIG);

    // What can still be opened of a damaged file crosses too; its length is checked.
    const HelperFailure damaged = decodeFailure(
        encodeFailure(DamagedFileError("it is cut short; its first 3 rows could be read", "them")));
    EXPECT_EQ(damaged.whatOpensDamaged, "them");
    EXPECT_EQ(damaged.sentence, "it is cut short; its first 3 rows could be read");

    EXPECT_THROW(decodeFailure(std::string("\x04\0\0\0\0", 5)), ReportError);
    EXPECT_THROW(decodeFailure(std::string("\x04\0\0\0\0\x09\0\0\0them", 13)), ReportError);
    EXPECT_THROW(decodeFailure(std::string("\x10\0\0\0\0", 5)), ReportError);

    // So does that another encoding reads it.
    EXPECT_TRUE(decodeFailure(encodeFailure(EncodingError("a text in it is not in the encoding")))
                    .anotherEncodingReads);
    EXPECT_THROW(decodeFailure("\x01"), ReportError);
}

} // namespace
} // namespace lumetra
