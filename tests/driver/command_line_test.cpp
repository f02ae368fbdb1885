/*
 * Checks how command line text becomes conversion settings, from single numbers up to the whole
 * argument list. Malformed or out-of-range numbers convert to 0, and the settings replace a 0 with
 * a default, so a bad argument acts like a missing one. The file name skips the number conversion
 * and also yields the output path.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace polyfold {
namespace {

TEST(ConvertArgument, AcceptsDecimalAndHexAndNothingElse) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Hex is limited to 32 significant bits and taken as a bit pattern, so $FFFFFFFF is -1.
    // Decimal is checked against the signed range with its sign: -2147483648 passes, 2147483648
    // gives 0.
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

TEST(BuildSettings, DefaultsAndLow16Bits) {
    struct Case {
        std::vector<const char*> args;
        std::int16_t normal_size;
        std::int32_t eye_distance, z_offset;
        std::int16_t scale;
    };
    // The default is chosen after narrowing to 16 bits: 65536 becomes 0 and so gives normal_size
    // 256, while 65538 leaves scale 2. The two 32-bit fields keep their full value.
    const Case cases[] = {
        {{"box.asc"}, 256, 256, 512, 1},
        {{"box.asc", "0", "abc", "+", "$"}, 256, 256, 512, 1},
        {{"box.asc", "$200", "-1", "-7", "-3"}, 512, -1, -7, -3},
        {{"box.asc", "65535", "$FFFFFFFF", "1", "65536"}, -1, -1, 1, 1},
        {{"box.asc", "65536", "2147483648", "-2147483648", "65538"}, 256, 256, -2147483647 - 1, 2},
        {{"box.asc", "-$10", "12x", "1.5", "32768"}, -16, 256, 512, -32768},
    };
    for (const Case& k : cases) {
        std::string shown;  // the arguments of the case, for a failure's message
        for (const char* arg : k.args) {
            shown += shown.empty() ? arg : std::string(" ") + arg;
        }
        SCOPED_TRACE(shown);
        // The list starts with the file name, not a program name.
        const ConversionSettings s = build_settings(static_cast<int>(k.args.size()), k.args.data());
        EXPECT_EQ(s.input_path, "box.asc");
        EXPECT_EQ(s.normal_size, k.normal_size);
        EXPECT_EQ(s.eye_distance, k.eye_distance);
        EXPECT_EQ(s.z_offset, k.z_offset);
        EXPECT_EQ(s.scale, k.scale);
    }
}

TEST(BuildSettings, FileNameIsKeptAsTyped) {
    const char* args[] = {"Some Dir/BOX.ASC"};
    EXPECT_EQ(build_settings(1, args).input_path, "Some Dir/BOX.ASC");
}

// Directory and letter case survive; only the ending is replaced.
TEST(BuildSettings, OutputBaseComesFromTheFileName) {
    const char* args[] = {"Some Dir/BOX.ASC"};
    EXPECT_EQ(build_settings(1, args).output_path, "Some Dir/BOX.qmx");
}

// The cut goes by length, not by the dot, so MODEL.AS loses its L. Names under four characters
// stay whole, and one of exactly four becomes empty.
TEST(OutputBaseName, DropsTheLastFourCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"box.asc", "box"},
        {"BOX.ASC", "BOX"},
        {"A.AS", ""},
        {"ABC", "ABC"},
        {"AB", "AB"},
        {"MODEL.AS", "MODE"},
        {"dir/box.asc", "dir/box"},
    };
    for (const auto& [name, base] : cases) {
        EXPECT_EQ(output_base_name(name), base) << name;
    }
}

}  // namespace
}  // namespace polyfold
