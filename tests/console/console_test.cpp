#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_testing.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/memory_gauge.h"

namespace polyfold {
namespace {

// A console whose screen the tests look at; what it sends is not looked at.
TestConsole model_console(int rows = 25, std::string input = "") {
    return TestConsole({.rows = rows, .input = std::move(input)});
}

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
        TestConsole t = model_console();
        Console& c = t.console;
        goto_xy(c, k.start_col, k.start_row);
        write_text(c, std::string(static_cast<std::size_t>(k.chars), 'x'));
        EXPECT_EQ(c.screen.col, k.end_col) << k.what;
        EXPECT_EQ(cursor_row(c), k.end_row) << k.what;
    }
}

TEST(ScreenModel, ScrollingMovesRowsUpAndBlanksTheBottom) {
    TestConsole t = model_console(4);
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
        TestConsole t = model_console();
        Console& c = t.console;
        goto_xy(c, 7, 9);
        goto_xy(c, pos[0], pos[1]);
        EXPECT_EQ(c.screen.col, 7) << pos[0] << "," << pos[1];
        EXPECT_EQ(cursor_row(c), 9) << pos[0] << "," << pos[1];
    }
    TestConsole t = model_console();
    Console& c = t.console;
    goto_xy(c, 80, 25);
    EXPECT_EQ(c.screen.col, 80);
    EXPECT_EQ(cursor_row(c), 25);
}

TEST(ScreenModel, TextKeepsTheStartingAttributeUntilTheFirstHighlightOff) {
    TestConsole t = model_console();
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

TEST(ScreenModel, NumbersAreWrittenInDecimal) {
    TestConsole t = model_console();
    Console& c = t.console;
    write_number(c, -2147483648LL);
    write_char(c, ' ');
    write_number(c, 0);
    write_char(c, ' ');
    write_number(c, 65535);
    EXPECT_EQ(row_text(c.screen, 1), "-2147483648 0 65535");
}

TEST(MemoryGauge, ShorterNumberLeavesNoStaleCharacters) {
    TestConsole t = model_console();
    Console& c = t.console;
    goto_xy(c, 1, 8);
    write_text(c, "Memory available: ");
    draw_memory_gauge(c, 1234);
    EXPECT_EQ(row_text(c.screen, 8), "Memory available: 1234 KBytes");
    draw_memory_gauge(c, 999);
    EXPECT_EQ(row_text(c.screen, 8), "Memory available: 999 KBytes");
    EXPECT_EQ(cell_at(c.screen, 19, 8).attr, Attr::high);
    EXPECT_EQ(cell_at(c.screen, 22, 8).attr, Attr::normal);
    // The cursor stays behind the three trailing blanks.
    EXPECT_EQ(cursor_row(c), 8);
    EXPECT_EQ(c.screen.col, 19 + 3 + 10);
}

TEST(MemoryGauge, DrawsOnRowEightAfterScrolling) {
    TestConsole t = model_console();
    Console& c = t.console;
    for (int i = 1; i <= 40; ++i) {
        write_number(c, i);
        line_end(c);
    }
    draw_memory_gauge(c, 42);
    EXPECT_EQ(row_text(c.screen, 8).substr(0, 29),
              std::string("24") + std::string(16, ' ') + "42 KBytes");
}

TEST(MemoryGauge, ErrorAfterTheGaugeGoesBelowTheOpenProgressLine) {
    TestConsole t = model_console();
    Console& c = t.console;
    goto_xy(c, 1, 12);
    write_text(c, "Reading vertices and faces...");
    draw_memory_gauge(c, 77);
    return_to_flow(c);
    line_end(c);
    EXPECT_EQ(cursor_row(c), 13);
    EXPECT_EQ(c.screen.col, 1);
    move_below_output(c);  // already at the start of a fresh line: stays
    EXPECT_EQ(cursor_row(c), 13);
}

// --- the terminal renderer -------------------------------------------------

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

// A file name from the command line is UTF-8; on the screen it becomes the
// CP437 bytes of the glyphs it names, and shows as typed. Bytes that are no
// such sequence stay as they are (and show as their own glyphs).
TEST(DisplayName, Utf8WithACp437GlyphBecomesThatByte) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"box.asc", "box.asc"},
        {"szene_\xc3\xbc.asc", "szene_\x81.asc"},  // ü
        {"\xe2\x96\xa0 \xce\xb1", "\xfe \xe0"},    // ■ α: three and two bytes
        {"\xe2\x82\xac.asc", "\xe2\x82\xac.asc"},  // € has no CP437 glyph
        {"cut\xc3", "cut\xc3"},                    // a sequence cut off at the end
        {"\xc3(x", "\xc3(x"},                      // a lead byte without its follower
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes, no glyph
    };
    for (const Case& k : cases) {
        EXPECT_EQ(display_name(k.name), k.shown) << k.name;
    }
}

// Text for a report line: UTF-8 reads as written; controls, C1 controls in
// UTF-8 and stray bytes show as their glyphs, so nothing can steer the
// terminal or break the line.
TEST(VisibleText, ControlsShowAsGlyphsAndUtf8AsWritten) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain (reading box.asc)", "plain (reading box.asc)"},
        {"a\x1b[2J\nb\x7f",
         "a\xe2\x86\x90[2J\xe2\x97\x99"
         "b\xe2\x8c\x82"},                                               // ← ◙ ⌂
        {"szene_\xc3\xbc \xe2\x82\xac", "szene_\xc3\xbc \xe2\x82\xac"},  // ü € stay
        {"b\xc2\x9b"
         "31m",
         "b\xe2\x94\xac\xc2\xa2"
         "31m"},                           // C1 CSI in UTF-8: ┬ ¢
        {"\x9b\xff", "\xc2\xa2\xc2\xa0"},  // stray bytes: ¢ and the blank
        // A surrogate, an overlong form, beyond U+10FFFF, a direction override:
        // each byte as its glyph (φ á Ç, α é á, ⌠ É Ç Ç, Γ Ç «).
        {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},
        {"\xe0\x82\xa0", "\xce\xb1\xc3\xa9\xc3\xa1"},
        {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},
        {"\xe2\x80\xae", "\xce\x93\xc3\x87\xc2\xab"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(visible_text(k.text), k.shown) << k.text;
    }
}

// --- the transcript renderer -----------------------------------------------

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

// --- keys and lines --------------------------------------------------------

std::vector<int> keys_of(const std::string& input) {
    TestConsole t = model_console(25, input);
    Console& c = t.console;
    std::vector<int> keys;
    for (int key = read_key(c); key != kEndOfInput; key = read_key(c)) {
        keys.push_back(key);
    }
    return keys;
}

TEST(ReadKey, DecodesSequencesIntoScanCodes) {
    struct Case {
        std::string input;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0, 73, 0, 81, 0, 82, 0, 83}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
         {0, 59, 0, 62, 0, 63, 0, 68, 0, 133, 0, 134}},
        {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},
        {"\x1b[1;5C", {0, 77}},  // a modifier does not hide the key
        {"\x1b[99~y", {'y'}},    // an unknown sequence is no key
        {"\x1b", {27}},
        {"\x1bx", {27, 'x'}},
        {"\x1b\x1b[A", {27, 0, 72}},
        {"n\rN\n", {'n', 13, 'N', 10}},
        {"\xc3\xa9\xe2\x96\xa0", {130, 254}},  // é and ■ typed as UTF-8
        {"\xe2\x82\xac"
         "a",
         {'a'}},  // € has no CP437 glyph: not accepted
        {"\xff"
         "b",
         {'b'}},  // not UTF-8
        {std::string("\0", 1) + "c", {0, 3, 'c'}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(keys_of(k.input), k.keys) << "input: " << k.input;
    }
}

TEST(ReadLine, EditingRules) {
    struct Case {
        const char* what;
        std::string input;
        std::string line;
        std::string shown;  // row 1 afterwards
    };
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
    for (const Case& k : cases) {
        TestConsole t = model_console(25, k.input);
        Console& c = t.console;
        EXPECT_EQ(read_line(c), k.line) << k.what;
        if (!k.shown.empty()) {
            EXPECT_EQ(row_text(c.screen, 1), k.shown) << k.what;
        }
        EXPECT_EQ(c.screen.col, 1) << k.what;  // Enter wrote a line end
    }
}

TEST(ReadLine, LongLineIsShownOverTwoRowsAndRubbedOutAcrossThem) {
    // 39 prompt characters and 126 kept ones reach column 5 of row 3; six
    // Backspaces take the cursor back across the start of row 3.
    TestConsole t = model_console(25, std::string(130, 'a') + std::string(6, '\x7f') + "\r");
    Console& c = t.console;
    write_text(c, "Enter object name you want to convert: ");
    EXPECT_EQ(read_line(c), std::string(120, 'a'));
    EXPECT_EQ(row_text(c.screen, 1).size(), 80u);
    EXPECT_EQ(row_text(c.screen, 2), std::string(79, 'a'));
    EXPECT_EQ(row_text(c.screen, 3), "");
    EXPECT_EQ(cursor_row(c), 3);
}

}  // namespace
}  // namespace polyfold
