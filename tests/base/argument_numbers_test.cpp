#include "base/argument_numbers.h"

#include <gtest/gtest.h>

namespace polyfold {
namespace {

TEST(ConvertArgument, AcceptsDecimalAndHexAndNothingElse) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"17", 17},
        {"-3", -3},
        {"+42", 42},
        {"   12", 12},  // leading blanks
        {"\t12", 0},    // a tab is not a blank
        {"12 ", 0},     // a trailing blank is
        {"abc", 0},
        {"12x", 0},
        {"1.5", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"$", 0},
        {"-$", 0},
        {"+-5", 0},
        {"$200", 512},
        {"$ff", 255},
        {"-$10", -16},
        {"+$A", 10},
        {"$G", 0},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"-$80000000", -2147483647 - 1},
        {"$00000000FF", 255},  // leading zeros are free
        {"$100000000", 0},     // 33 significant bits
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"00012", 12},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(convert_argument(k.text), k.value) << "argument \"" << k.text << "\"";
    }
}

TEST(PositiveNumber, TakesDecimalDigitsUpToTheLargest32BitValue) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"1", 1},
        {"0007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"0", 0},
        {"", 0},
        {"+3", 0},
        {"-3", 0},
        {" 3", 0},
        {"$10", 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(positive_number(k.text), k.value) << "text \"" << k.text << "\"";
    }
}

}  // namespace
}  // namespace polyfold
