/*
 * These tests check how parsed options and the words after the file name become the settings of a
 * conversion. A case goes through build_settings, either from a full command line by way of
 * given() or from bare positional words by way of arguments(). They cover defaults, the cutting of
 * numbers to 16 bits and the choice of the output path.
 */
#include "driver/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

// Parses a command line that must be valid; an error fails the test here, yet the options are
// still returned and the test goes on.
Options given(const std::vector<const char*>& args) {
    const CommandLine command = parse_command_line(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(command.error, "");
    return command.options;
}

// Options with no option given, as a command line of only these arguments has.
Options arguments(const std::vector<std::string>& args) {
    Options options;
    options.positional = args;
    return options;
}

TEST(BuildSettings, DefaultsAndLow16Bits) {
    struct Case {
        std::vector<std::string> args;
        std::int16_t normal_size;
        std::int32_t eye_distance, z_offset;
        std::int16_t scale;
    };
    // Text that is no number in range gives the default, as "12x" gives 256. The first and last
    // numbers keep their low 16 bits, signed: 65535 becomes -1, 65538 becomes 2 and 32768 becomes
    // -32768. When those bits are zero the default applies, so 65536 gives 256 for normal_size and
    // 1 for scale.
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
        for (const std::string& arg : k.args) {
            shown += shown.empty() ? arg : " " + arg;
        }
        SCOPED_TRACE(shown);
        const ConversionSettings s = build_settings(arguments(k.args));
        EXPECT_EQ(s.input_path, "box.asc");
        EXPECT_EQ(s.normal_size, k.normal_size);
        EXPECT_EQ(s.eye_distance, k.eye_distance);
        EXPECT_EQ(s.z_offset, k.z_offset);
        EXPECT_EQ(s.scale, k.scale);
        EXPECT_EQ(s.multiply, 0);
        EXPECT_FALSE(s.lenient);
        EXPECT_EQ(s.threads, 0);
    }
}

TEST(BuildSettings, FileNameIsKeptAsTypedAndGivesTheOutputName) {
    const ConversionSettings s = build_settings(arguments({"Some Dir/BOX.ASC"}));
    EXPECT_EQ(s.input_path, "Some Dir/BOX.ASC");
    EXPECT_EQ(s.output_path, "Some Dir/BOX.qmx");
}

TEST(BuildSettings, OptionsGoIntoTheSettings) {
    const ConversionSettings s = build_settings(given(
        {"--lenient", "--multiply", "1000", "--threads", "3", "-o", "m.qmx", "in/box.asc", "9"}));
    EXPECT_EQ(s.input_path, "in/box.asc");
    EXPECT_EQ(s.output_path, "m.qmx");
    EXPECT_EQ(s.normal_size, 9);
    EXPECT_TRUE(s.lenient);
    EXPECT_EQ(s.multiply, 1000);
    EXPECT_EQ(s.threads, 3);

    // An output name that is an existing folder receives a file named after the input: in/box.asc
    // becomes box.qmx inside it.
    support::TempDir dir;
    EXPECT_EQ(build_settings(given({"-o", dir.path().c_str(), "in/box.asc"})).output_path,
              dir.path() + "/box.qmx");
    // Under --all the folder is for every object's file, which the run names.
    EXPECT_EQ(build_settings(given({"--all", "-o", dir.path().c_str(), "in/box.asc"})).output_path,
              "in/box.qmx");
}

}  // namespace
}  // namespace polyfold
