// The named numbers, --line and --no-centre on the command line, and the
// stricter positional numbers of a command line with options.
#include "driver/number_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/settings.h"

namespace polyfold {
namespace {

CommandLine parse(const std::vector<const char*>& args) {
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

// The arguments of a case, for a failure's message.
std::string shown(const std::vector<const char*>& args) {
    std::string text;
    for (const char* arg : args) {
        if (!text.empty()) {
            text += ' ';
        }
        text += arg;
    }
    return text;
}

TEST(NumberOptions, NamedNumbersFollowThePositionalRules) {
    struct Case {
        std::vector<const char*> args;
        std::int16_t normal_size;
        std::int32_t eye_distance, z_offset;
        std::int16_t scale;
    };
    const Case cases[] = {
        {{"--normal-size", "200", "s.asc"}, 200, 256, 512, 1},
        {{"--normal-size=$200", "--eye-distance", "-1", "--z-offset", "-7", "--scale", "-3",
          "s.asc"},
         512,
         -1,
         -7,
         -3},
        // 0 and a number whose low 16 bits are 0 take the default, as behind the file name.
        {{"--normal-size", "0", "--scale", "65536", "--eye-distance", "0", "s.asc"},
         256,
         256,
         512,
         1},
        {{"--normal-size", "65535", "--eye-distance", "$FFFFFFFF", "--z-offset", "  -2147483648",
          "s.asc"},
         -1,
         -1,
         -2147483647 - 1,
         1},
        // By name and by place, each place once.
        {{"--scale", "4", "--normals", "s.asc", "100", "$10"}, 100, 16, 512, 4},
        {{"--z-offset", "9", "--normals", "s.asc", "0", "0"}, 256, 256, 9, 1},
        // Given twice, the last one counts.
        {{"--scale", "4", "--scale", "5", "s.asc"}, 256, 256, 512, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine command = parse(c.args);
        ASSERT_EQ(command.error, "");
        const ConversionSettings s = build_settings(command.options);
        EXPECT_EQ(s.normal_size, c.normal_size);
        EXPECT_EQ(s.eye_distance, c.eye_distance);
        EXPECT_EQ(s.z_offset, c.z_offset);
        EXPECT_EQ(s.scale, c.scale);
    }
}

TEST(NumberOptions, UsageErrorsNameTheArgumentAndItsPlace) {
    const std::string not_a_number =
        " needs a number, decimal or hexadecimal behind \"$\" (such as 200, -3 or $C8), not ";
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    const Case cases[] = {
        // A value that is not a number, which behind the file name would take the default.
        {{"--normal-size", "abc", "s.asc"}, "--normal-size" + not_a_number + "\"abc\""},
        {{"--eye-distance=1.5", "s.asc"}, "--eye-distance" + not_a_number + "\"1.5\""},
        {{"--z-offset", "2147483648", "s.asc"}, "--z-offset" + not_a_number + "\"2147483648\""},
        {{"--scale", "", "s.asc"}, "--scale" + not_a_number + "\"\""},
        {{"--scale"}, "option --scale needs a value"},
        // A number by name and by place.
        {{"--normal-size", "100", "s.asc", "100"},
         "normal_size is given both by --normal-size and behind the file name"},
        {{"--scale", "2", "s.asc", "0", "0", "0", "0"},
         "scale is given both by --scale and behind the file name"},
        // With any option, every argument behind the file name is a number.
        {{"--all", "a.asc", "b.asc"}, "b.asc is not a number for normal_size"},
        {{"--normals", "s.asc", "100", "x"}, "x is not a number for eye_distance"},
        {{"--normals", "s.asc", "1", "2", "1.5"}, "1.5 is not a number for z_offset"},
        {{"--normals", "s.asc", "1", "2", "3", "+"}, "+ is not a number for scale"},
        {{"--normals", "s.asc", ""}, "\"\" is not a number for normal_size"},
        {{"--normals", "s.asc", "2147483648"}, "2147483648 is not a number for normal_size"},
        {{"--normals", "s.asc", "1", "2", "3", "4", "x"},
         "too many arguments: at most four numbers follow the file name"},
        // The not-a-number comes first: it names the mistake.
        {{"--all", "a.asc", "b.asc", "c.asc", "d.asc", "e.asc", "f.asc"},
         "b.asc is not a number for normal_size"},
        {{"--list", "a.asc", "b.asc"}, "--list takes one scene file, not also b.asc"},
        {{"--list", "a.asc", "200", "b.asc"}, "--list takes one scene file, not also b.asc"},
        // --line takes a Tri-mesh line's number and excludes another choice.
        {{"--line", "0", "s.asc"}, "--line needs a whole number from 1 to 2147483647, not \"0\""},
        {{"--line", "-4", "s.asc"}, "--line needs a whole number from 1 to 2147483647, not \"-4\""},
        {{"--line", "$4", "s.asc"}, "--line needs a whole number from 1 to 2147483647, not \"$4\""},
        {{"--line", "4", "--object", "Box01", "s.asc"}, "--line cannot be combined with --object"},
        {{"--object", "Box01", "--line", "4", "s.asc"}, "--line cannot be combined with --object"},
        {{"--all", "--line", "4", "s.asc"}, "--all cannot be combined with --line"},
        {{"--list", "--line", "4", "s.asc"}, "--list cannot be combined with --line"},
        {{"--list", "--no-centre", "s.asc"}, "--list cannot be combined with --no-centre"},
        {{"--no-centre=1", "s.asc"}, "option --no-centre takes no value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.args).error, c.error) << shown(c.args);
    }
}

TEST(NumberOptions, WhatStaysAllowed) {
    for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
             {"--normals", "s.asc", "0", "  $ff", "-$10", "+7"},
             {"--list", "s.asc", "200"},
             {"--list", "--scale", "2", "s.asc"},
             {"--line", "4", "--no-centre", "--normals", "s.asc"},
             {"--all", "--no-centre", "s.asc"},
             // Without any option the dialogue's rule stands: a default.
             {"a.asc", "b.asc"},
             {"s.asc", "x", "1.5", "", "+"},
         }) {
        EXPECT_EQ(parse(args).error, "") << shown(args);
    }
    const ConversionSettings s = build_settings(parse({"a.asc", "b.asc", "300"}).options);
    EXPECT_EQ(s.normal_size, 256);
    EXPECT_EQ(s.eye_distance, 300);
}

TEST(NumberOptions, LineAndNoCentreGoWhereTheRunReadsThem) {
    const CommandLine command = parse({"--line", "0073", "--no-centre", "--normals", "s.asc"});
    ASSERT_EQ(command.error, "");
    EXPECT_EQ(command.options.line, 73);
    EXPECT_TRUE(answers_every_question(command.options));
    EXPECT_FALSE(answers_every_question(parse({"--line", "73", "s.asc"}).options));
    EXPECT_TRUE(build_settings(command.options).no_centre);
    EXPECT_FALSE(build_settings(parse({"s.asc"}).options).no_centre);
}

}  // namespace
}  // namespace polyfold
