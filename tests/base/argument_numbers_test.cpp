#include "base/argument_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace polyfold {
namespace {

// The accepted form and its value; what is not in it converts to 0 behind
// the file name and is a usage error where strictness is asked for.
TEST(ArgumentNumber, AcceptsDecimalAndHexAndNothingElse) {
    constexpr std::optional<std::int32_t> no;
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"$0", 0},
        {"17", 17},
        {"-3", -3},
        {"+42", 42},
        {"   12", 12},  // leading blanks
        {"\t12", no},   // a tab is not a blank
        {"12 ", no},    // a trailing blank is
        {"abc", no},
        {"12x", no},
        {"1.5", no},
        {"", no},
        {"   ", no},
        {"+", no},
        {"-", no},
        {"$", no},
        {"-$", no},
        {"+-5", no},
        {"$200", 512},
        {"$ff", 255},
        {"-$10", -16},
        {"+$A", 10},
        {"$G", no},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"-$80000000", -2147483647 - 1},
        {"$00000000FF", 255},  // leading zeros are free
        {"$100000000", no},    // 33 significant bits
        {"2147483647", 2147483647},
        {"2147483648", no},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", no},
        {"99999999999999999999", no},
        {"00012", 12},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(argument_number(k.text), k.value) << "argument \"" << k.text << "\"";
        EXPECT_EQ(convert_argument(k.text), k.value.value_or(0)) << "argument \"" << k.text << "\"";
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

// A number becomes its setting: the 16-bit settings keep the low 16 bits,
// and 0 (also once cut) takes the default; the other settings stay.
TEST(NumberSetting, CutsToSixteenBitsAndDefaultsOnZero) {
    struct Case {
        std::size_t place;
        std::int32_t number;
        std::int16_t normal_size;
        std::int32_t eye_distance, z_offset;
        std::int16_t scale;
    };
    const Case cases[] = {
        {0, 200, 200, 7, 7, 7},      {0, 0, 256, 7, 7, 7},
        {0, 65535, -1, 7, 7, 7},     {0, 65536, 256, 7, 7, 7},
        {0, -16, -16, 7, 7, 7},      {1, -1, 7, -1, 7, 7},
        {1, 0, 7, 256, 7, 7},        {1, -2147483647 - 1, 7, -2147483647 - 1, 7, 7},
        {2, 0, 7, 7, 512, 7},        {2, 65536, 7, 7, 65536, 7},
        {3, -3, 7, 7, 7, -3},        {3, 65536, 7, 7, 7, 1},
        {3, 98307, 7, 7, 7, -32765},  // 0x18003: the low bits 0x8003
    };
    for (const Case& k : cases) {
        ConversionSettings s;
        s.normal_size = s.scale = 7;
        s.eye_distance = s.z_offset = 7;
        set_number_setting(s, k.place, k.number);
        SCOPED_TRACE(std::string(kNumberPlaces[k.place]) + " " + std::to_string(k.number));
        EXPECT_EQ(s.normal_size, k.normal_size);
        EXPECT_EQ(s.eye_distance, k.eye_distance);
        EXPECT_EQ(s.z_offset, k.z_offset);
        EXPECT_EQ(s.scale, k.scale);
    }
}

}  // namespace
}  // namespace polyfold
