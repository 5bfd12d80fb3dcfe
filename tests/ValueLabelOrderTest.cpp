/*
 * Checks that codes which are numbers sort by value, 2 before 10, and that other codes such as
 * ".a" and "NA" follow them.
 */
#include "LumetraCore/model/ValueLabelOrder.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

TEST(ValueLabelOrder, NumbersByValueThenOtherCodes) {
    ValueLabels labels{
        {"10", "ten"}, {"2", "two"}, {"-9", "refused"}, {".a", "tag"}, {"NA", "text"}};
    std::vector<std::pair<std::string, std::string>> expected{
        {"-9", "refused"}, {"2", "two"}, {"10", "ten"}, {".a", "tag"}, {"NA", "text"}};
    EXPECT_EQ(orderedValueLabels(labels), expected);
}

} // namespace
} // namespace lumetra
