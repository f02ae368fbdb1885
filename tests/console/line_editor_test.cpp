// read_line's editing rules on the screen model.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_testing.h"

namespace polyfold {
namespace {

TEST(ReadLine, EditingRules) {
    struct Case {
        const char* what;
        std::string input;
        std::string line;
        std::string shown;  // row 1 afterwards
    };
    // Four more than the 126 that are kept. The excess is dropped as it is typed, so one Backspace
    // leaves 125 and the next character makes 126 again.
    const std::string c130(130, 'a');
    const Case cases[] = {
        {"Enter as CR", "Box01\rrest", "Box01", "Box01"},
        {"Enter as LF", "Box01\nrest", "Box01", "Box01"},
        {"end of input ends the line", "Box01", "Box01", "Box01"},
        {"backspace as 127 and as 8",
         "Boxx\x7f"
         "01\x08"
         "1",
         "Box01", "Box01"},
        {"backspace on an empty line",
         "\x7f\x08"
         "A\r",
         "A", "A"},
        {"Esc removes everything",
         "abc\x1b"
         "Box\r",
         "Box", "Box"},
        {"other controls are ignored", "B\to\x01x\r", "Box", "Box"},
        {"cursor keys are ignored", "Bo\x1b[Dx\r", "Box", "Box"},
        {"blanks are kept", " Front Wall \r", " Front Wall ", " Front Wall"},
        {"130 characters keep 126", c130 + "\r", std::string(126, 'a'), ""},
        {"backspace then one more",
         c130 + "\x7f"
                "b\r",
         std::string(125, 'a') + "b", ""},
    };
    // Each case gets a console of its own, so input left behind Enter, such as "rest", can't reach
    // the next one.
    for (const Case& k : cases) {
        TestConsole t({.input = k.input});
        Console& c = t.console;
        EXPECT_EQ(read_line(c), k.line) << k.what;
        // An empty `shown` skips the look at row 1, as for the lines of 126 characters, which run
        // past its 80 columns.
        if (!k.shown.empty()) {
            // row_text leaves off trailing blanks, so " Front Wall " keeps its last blank in the
            // line but not here.
            EXPECT_EQ(row_text(c.screen, 1), k.shown) << k.what;
        }
        EXPECT_EQ(c.screen.col, 1) << k.what;  // Enter wrote a line end
    }
}

TEST(ReadLine, LongLineIsShownOverTwoRowsAndRubbedOutAcrossThem) {
    // 39 prompt characters and 126 kept ones reach column 5 of row 3; six
    // Backspaces take the cursor back across the start of row 3.
    TestConsole t({.input = std::string(130, 'a') + std::string(6, '\x7f') + "\r"});
    Console& c = t.console;
    write_text(c, "Enter object name you want to convert: ");
    // The Backspaces count from the 126 kept characters, not the 130 typed: 126 - 6 = 120.
    EXPECT_EQ(read_line(c), std::string(120, 'a'));
    // The prompt leaves 41 columns of row 1, so the 120 characters split into 41 there and 79 on
    // row 2.
    EXPECT_EQ(row_text(c.screen, 1).size(), 80u);
    EXPECT_EQ(row_text(c.screen, 2), std::string(79, 'a'));
    EXPECT_EQ(row_text(c.screen, 3), "");
    EXPECT_EQ(cursor_row(c), 3);
}

}  // namespace
}  // namespace polyfold
