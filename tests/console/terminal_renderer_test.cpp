// The terminal renderer's bytes: sequences only where the intensity or the
// position changes, only the cells that differ from what the terminal
// shows, the scroll with the model, and glyphs for every byte of a name.
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/console_testing.h"

namespace polyfold {
namespace {

TestConsole terminal_console(int rows = 25) {
    return TestConsole({.renderer = RendererKind::terminal, .rows = rows});
}

TEST(TerminalRenderer, NoSequenceBeforeTheFirstHighlight) {
    TestConsole t = terminal_console();
    Console& c = t.console;
    clear_screen(c);
    write_text(c, "Title");
    line_end(c);
    write_text(c, "by ");
    // The blank behind "by" changes no cell: only the cursor is placed.
    EXPECT_EQ(take_output(t), "\x1b[H\x1b[2JTitle\r\nby\x1b[2;4H");
    highlight_on(c);
    write_text(c, "Name");
    highlight_off(c);
    write_text(c, "!");
    EXPECT_EQ(take_output(t), "\x1b[1mName\x1b[22m!");
}

TEST(TerminalRenderer, UnchangedCellsCostNoBytes) {
    TestConsole t = terminal_console();
    Console& c = t.console;
    clear_screen(c);
    draw_memory_gauge(c, 1234);
    EXPECT_NE(take_output(t), "");
    draw_memory_gauge(c, 1234);
    EXPECT_EQ(take_output(t), "");
    draw_memory_gauge(c, 1230);
    // Only the changed digit is sent, after a move to its cell.
    EXPECT_EQ(take_output(t), "\x1b[8;22H\x1b[1m0\x1b[8;33H");
}

// A long phase redraws the gauge thousands of times between two flushes:
// the terminal gets the digits that differ from what it shows, once.
TEST(TerminalRenderer, RedrawsBetweenFlushesSendTheRowOnce) {
    TestConsole t = terminal_console();
    Console& c = t.console;
    clear_screen(c);
    draw_memory_gauge(c, 1234);
    take_output(t);
    for (std::int64_t kb = 1233; kb >= 1000; --kb) {
        draw_memory_gauge(c, kb);
    }
    EXPECT_EQ(take_output(t), "\x1b[8;20H\x1b[1m000\x1b[8;33H");
    // Values that come back to the one shown cost nothing.
    for (std::int64_t kb = 1001; kb <= 1300; ++kb) {
        draw_memory_gauge(c, kb);
    }
    for (std::int64_t kb = 1299; kb >= 1000; --kb) {
        draw_memory_gauge(c, kb);
    }
    EXPECT_EQ(take_output(t), "");
    // One digit fewer: the number, the word and the blank behind it move.
    draw_memory_gauge(c, 1005);
    draw_memory_gauge(c, 998);
    EXPECT_EQ(take_output(t), "\x1b[8;19H998\x1b[22m KBytes \x1b[8;32H");
    // A clear wipes the terminal and the gauge's row with it: nothing of it is sent.
    draw_memory_gauge(c, 997);
    clear_screen(c);
    write_text(c, "ab");
    EXPECT_EQ(take_output(t), "\x1b[H\x1b[2Jab");
}

TEST(TerminalRenderer, FollowsTheImmediateWrapAtColumn80) {
    TestConsole t = terminal_console();
    Console& c = t.console;
    clear_screen(c);
    write_text(c, std::string(80, '-'));
    line_end(c);
    write_text(c, "x");
    const std::string out = take_output(t);
    // The real terminal defers its wrap; the renderer positions explicitly,
    // so the empty row stays empty and "x" lands on row 3.
    EXPECT_EQ(out, "\x1b[H\x1b[2J" + std::string(80, '-') + "\x1b[3;1Hx");
}

TEST(TerminalRenderer, ScrollsTheRealTerminalWithTheModel) {
    TestConsole t = terminal_console(3);
    Console& c = t.console;
    clear_screen(c);
    for (const char* text : {"a", "b", "c"}) {
        write_text(c, text);
        line_end(c);
    }
    EXPECT_EQ(take_output(t), "\x1b[H\x1b[2Ja\r\nb\r\nc\r\n");
    EXPECT_EQ(row_text(c.screen, 1), "b");
}

TEST(TerminalRenderer, BytesFromFilesShowAsGlyphsNeverAsControls) {
    TestConsole t = terminal_console();
    Console& c = t.console;
    clear_screen(c);
    take_output(t);
    const std::string name = std::string("a\x1b[2Jb\x07\x0d") + "\xfe";
    write_text(c, name);
    const std::string out = take_output(t);
    EXPECT_EQ(out, "a\xe2\x86\x90[2Jb\xe2\x80\xa2\xe2\x99\xaa\xe2\x96\xa0");  // ← • ♪ ■
    for (const char ch : out) {
        const auto u = static_cast<unsigned char>(ch);
        EXPECT_TRUE(u >= 0x20 && u != 0x7f) << "control byte " << int(u);
    }
}

}  // namespace
}  // namespace polyfold
