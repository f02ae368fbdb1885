// The screen model as the console's writes leave it: the cursor, the wrap
// that follows a character in column 80 at once, scrolling at the bottom,
// moves outside the screen and the attribute each cell is written in.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/console_testing.h"

namespace polyfold {
namespace {

TEST(ScreenModel, CursorMovesAsTextIsWritten) {
    struct Case {
        const char* what;
        int start_col, start_row;
        int chars;  // 'x' characters written
        int end_col, end_row;
    };
    const Case cases[] = {
        {"within a row", 1, 1, 5, 6, 1},
        {"a character in column 80 wraps at once", 1, 1, 80, 1, 2},
        {"the 81st character lands on the next row", 1, 1, 81, 2, 2},
        {"from the middle of a row", 75, 3, 10, 5, 4},
        {"column 80 of the last row scrolls", 80, 25, 1, 1, 25},
    };
    for (const Case& k : cases) {
        TestConsole t;
        Console& c = t.console;
        goto_xy(c, k.start_col, k.start_row);
        write_text(c, std::string(static_cast<std::size_t>(k.chars), 'x'));
        EXPECT_EQ(c.screen.col, k.end_col) << k.what;
        EXPECT_EQ(cursor_row(c), k.end_row) << k.what;
    }
}

TEST(ScreenModel, ScrollingMovesRowsUpAndBlanksTheBottom) {
    TestConsole t({.rows = 4});
    Console& c = t.console;
    for (const char* text : {"one", "two", "three", "four"}) {
        write_text(c, text);
        line_end(c);
    }
    // The line end on the last row scrolled once: "one" is gone.
    EXPECT_EQ(row_text(c.screen, 1), "two");
    EXPECT_EQ(row_text(c.screen, 3), "four");
    EXPECT_EQ(row_text(c.screen, 4), "");
    EXPECT_EQ(cursor_row(c), 4);
    EXPECT_EQ(c.screen.col, 1);
}

TEST(ScreenModel, GotoOutsideTheScreenIsIgnored) {
    const int outside[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}};
    for (const auto& pos : outside) {
        TestConsole t;
        Console& c = t.console;
        goto_xy(c, 7, 9);
        goto_xy(c, pos[0], pos[1]);
        EXPECT_EQ(c.screen.col, 7) << pos[0] << "," << pos[1];
        EXPECT_EQ(cursor_row(c), 9) << pos[0] << "," << pos[1];
    }
    TestConsole t;
    Console& c = t.console;
    goto_xy(c, 80, 25);
    EXPECT_EQ(c.screen.col, 80);
    EXPECT_EQ(cursor_row(c), 25);
}

TEST(ScreenModel, TextKeepsTheStartingAttributeUntilTheFirstHighlightOff) {
    TestConsole t;
    Console& c = t.console;
    write_text(c, "a");
    highlight_on(c);
    write_text(c, "b");
    highlight_off(c);
    write_text(c, "c");
    EXPECT_EQ(cell_at(c.screen, 1, 1).attr, Attr::start);
    EXPECT_EQ(cell_at(c.screen, 2, 1).attr, Attr::high);
    EXPECT_EQ(cell_at(c.screen, 3, 1).attr, Attr::normal);
}

}  // namespace
}  // namespace polyfold
