/*
 * Checks the two helpers that take a text line apart, positions_of against a list built one index
 * at a time and digit_run against a table of lines.
 */
#include "asc/line_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace polyfold {
namespace {

TEST(PositionsOf, FindsEveryColonOfTheFirst255Characters) {
    for (std::size_t size = 0; size <= 300; size += 7) {
        std::string line(size, 'x');
        std::vector<std::uint8_t> expected;
        // Steps of 1, 2, 4 and 3 put colons at 0, 1, 3, 7, 10, 11 and so on; those from index 255
        // on stand in the line too, but are not expected.
        for (std::size_t i = 0; i < size; i += 1 + i % 5) {
            line[i] = ':';
            if (i < kMaxLineLength) {
                expected.push_back(static_cast<std::uint8_t>(i));
            }
        }
        std::uint8_t found[kMaxLineLength];
        const std::size_t count = positions_of(line, ':', found);
        EXPECT_EQ(std::vector<std::uint8_t>(found, found + count), expected)
            << size << " characters";
    }
}

struct DigitCase {
    std::string line;
    std::size_t start;
    std::int32_t value;
    std::size_t end;
};

TEST(DigitRun, ReadsTheLongestRunWithinTheLine) {
    const std::vector<DigitCase> cases = {
        {"123abc", 0, 123, 3},
        {"x:45", 2, 45, 4},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"12", 2, 0, 2},
        {"-7", 0, 0, 0},
        {"0", 0, 0, 1},
        {"2147483647", 0, 2147483647, 10},
        {"2147483648", 0, 0, 10},
        {"99999999999999999999999 1", 0, 0, 23},
        {"0000000000002147483647", 0, 2147483647, 22},
        {"4294967296", 0, 0, 10},
        {"12.75", 0, 12, 2},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::size_t pos = c.start;
        // pos goes in as the start and comes back just behind the digits, even when the value is
        // too large and reads as 0: "4294967296" gives 0 and 10.
        EXPECT_EQ(digit_run(c.line, pos), c.value);
        EXPECT_EQ(pos, c.end);
    }
}

}  // namespace
}  // namespace polyfold
