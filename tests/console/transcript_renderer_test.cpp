// The transcript renderer: plain lines for logs and pipes, and a line typed
// at a terminal while the transcript is written.
#include "console/transcript_renderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "console/line_editor.h"
#include "console/memory_gauge.h"

namespace polyfold {
namespace {

TestConsole transcript_console(std::string input = "") {
    return TestConsole({.renderer = RendererKind::transcript, .input = std::move(input)});
}

TEST(TranscriptRenderer, PlainLinesWithoutGaugeOrHighlight) {
    TestConsole t = transcript_console();
    Console& c = t.console;
    clear_screen(c);
    write_text(c, "Memory available: ");
    highlight_on(c);
    write_number(c, 5000);
    highlight_off(c);
    write_text(c, " KBytes");
    line_end(c);
    write_text(c, "Reading...");
    const int row = cursor_row(c);
    draw_memory_gauge(c, 4999);
    goto_xy(c, 15, row);  // forward on the transcript's row: padded
    write_text(c, "done");
    line_end(c);
    write_text(c, "Creating file long-name.qmx...");
    goto_xy(c, 5, cursor_row(c));  // backward: ignored
    write_text(c, " done");
    line_end(c);
    write_text(c, std::string(81, '#'));  // a wrap at column 80 is a line end
    line_end(c);
    EXPECT_EQ(take_output(t),
              "Memory available: 5000 KBytes\nReading...    done\n"
              "Creating file long-name.qmx... done\n" +
                  std::string(80, '#') + "\n#\n");
}

TEST(TranscriptRenderer, LineEndBackFromTheGaugeAddsNoEmptyLine) {
    TestConsole t = transcript_console();
    Console& c = t.console;
    goto_xy(c, 1, 8);
    write_text(c, "Memory available: 1 KBytes");
    line_end(c);
    draw_memory_gauge(c, 0);  // leaves the cursor on row 8
    line_end(c);              // back to row 9, where the transcript already is
    write_text(c, "table");
    line_end(c);
    EXPECT_EQ(take_output(t), "Memory available: 1 KBytes\ntable\n");
}

TEST(TranscriptRenderer, TypedLineIsEchoedOnceWithoutItsEditing) {
    TestConsole t = transcript_console("Bpx\x7f\x7fox01\r");
    Console& c = t.console;
    write_text(c, "Name: ");
    EXPECT_EQ(read_line(c), "Box01");
    EXPECT_EQ(take_output(t), "Name: Box01\n");
    EXPECT_EQ(row_text(c.screen, 1), "Name: Box01");
}

// A line typed at a terminal while the transcript is written: on a terminal
// too narrow for the screen the typing and its editing show as they happen;
// with the transcript going elsewhere (a log, a pipe into tee) the terminal's
// own echo shows the typing and the transcript gets the finished line once.
// Either way the line holds what the editing rules leave.
TEST(TranscriptRenderer, LineTypedAtATerminal) {
    struct Case {
        const char* what;
        bool out_is_terminal;
        std::string keys;
        std::string line;
        std::string output;
    };
    const std::string long_typing(130, 'a');
    const auto a = [](std::size_t n) { return std::string(n, 'a'); };
    const Case cases[] = {
        {"narrow terminal", true, "Bpx\x7f\x7fox01\r", "Box01", "Name: Bpx\b \b\b \box01\n"},
        {"narrow terminal, Esc and a cursor key", true, "ab\x1b\x1b[DC\r", "C",
         "Name: ab\b \b\b \bC\n"},
        {"narrow terminal, end of input", true, "Bo", "Bo", "Name: Bo\n"},
        {"log, Esc", false,
         "abc\x1b"
         "Box01\n",
         "Box01", "Name: Box01\n"},
        {"log, 126 characters at most", false, long_typing + "\n", std::string(126, 'a'),
         "Name: " + std::string(74, 'a') + "\n" + std::string(52, 'a') + "\n"},
        // Where a backspace would miss (the last character in the terminal's
        // last column, where the cursor waits to wrap; one on the previous
        // transcript line), what is left is shown afresh on the next row.
        {"narrow terminal, back from the last column", true, a(54) + "\x7f\x7f\r", a(52),
         "Name: " + a(54) + "\n" + a(53) + "\b \b\n"},
        {"narrow terminal, back over the transcript's line end", true, a(74) + "\x7f\r", a(73),
         "Name: " + a(74) + "\n" + a(73) + "\n"},
    };
    for (const Case& k : cases) {
        TestConsole t({.renderer = RendererKind::transcript,
                       .input = k.keys,
                       .in_is_terminal = true,
                       .out_is_terminal = k.out_is_terminal,
                       .out_columns = 60});
        Console& c = t.console;
        write_text(c, "Name: ");
        EXPECT_EQ(read_line(c), k.line) << k.what;
        EXPECT_EQ(take_output(t), k.output) << k.what;
    }
}

}  // namespace
}  // namespace polyfold
