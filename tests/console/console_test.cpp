#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/console_testing.h"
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

// The gauge as the plain console operations it stands for: a redraw that
// writes its cells into the model at once. The console's own redraws must
// leave the same model, cursor and transcript, however lazily they write.
void gauge_at_once(Console& c, std::int64_t free_kb) {
    ++c.flow.quiet;
    c.flow.in_gauge = true;
    goto_xy(c, 19, 8);
    highlight_on(c);
    write_number(c, free_kb);
    highlight_off(c);
    write_text(c, " KBytes   ");
    c.flow.in_gauge = false;
    --c.flow.quiet;
}

// Dialogues around gauge redraws, as steps on a console; a step draws the
// gauge with the function it is given.
using GaugeDraw = void (*)(Console&, std::int64_t);
using Step = std::function<void(Console&, GaugeDraw)>;

Step gauge(std::int64_t kb) {
    return [kb](Console& c, GaugeDraw draw) { draw(c, kb); };
}
Step text(std::string t) {
    return [t](Console& c, GaugeDraw) { write_text(c, t); };
}
Step go(int col, int row) {
    return [col, row](Console& c, GaugeDraw) { goto_xy(c, col, row); };
}
const Step end = [](Console& c, GaugeDraw) { line_end(c); };
const Step back = [](Console& c, GaugeDraw) { return_to_flow(c); };
const Step flushed = [](Console& c, GaugeDraw) { flush(c); };

struct GaugeCase {
    const char* what;
    std::vector<Step> steps;
    int rows = 25;
    std::string input = "";
};

std::vector<GaugeCase> gauge_cases() {
    std::vector<Step> scrolling{go(1, 20), gauge(55), gauge(54)};
    for (int i = 0; i < 9; ++i) {
        scrolling.push_back(text("line " + std::to_string(i)));
        scrolling.push_back(end);
    }
    // A line end on the last row straight after a redraw, with no text between.
    for (const Step& step : {gauge(53), go(1, 25), end, gauge(52), back}) {
        scrolling.push_back(step);
    }
    return {
        {"redraws, then text behind the last", {gauge(5000), gauge(4999), text("x")}},
        {"redraws that shrink, then text elsewhere",
         {gauge(10000), gauge(1005), gauge(999), gauge(98), go(1, 12), text("y")}},
        {"redraws that grow", {gauge(9), gauge(99), gauge(100000)}},
        {"zero and negative values", {gauge(120), gauge(0), gauge(-12), gauge(INT64_MIN)}},
        {"redraws, then a goto and text over the gauge", {gauge(1234), go(20, 8), text("#")}},
        {"redraws, then a line end",
         {go(1, 12), text("Reading..."), gauge(300), gauge(299), end, text("next")}},
        {"redraws, then a typed line",
         {go(1, 12), text("Name: "), gauge(40), gauge(39),
          [](Console& c, GaugeDraw) { EXPECT_EQ(read_line(c), "Box01"); }},
         25,
         "Bpx\x7f\x7fox01\r"},
        {"redraws, then a clear",
         {gauge(77), gauge(7), [](Console& c, GaugeDraw) { clear_screen(c); }, text("top")}},
        {"redraws, then the screen scrolls", scrolling},
        {"back to the dialogue", {go(1, 12), text("Reading..."), gauge(3), back, text(" done")}},
        {"a redraw while the highlight is on",
         {[](Console& c, GaugeDraw) { highlight_on(c); }, gauge(5), text("after")}},
        {"redraws around flushes",
         {gauge(100), flushed, gauge(99), gauge(1000), flushed, text("z")}},
        {"redraws, then the line below the output",
         {go(1, 12), text("Reading..."), gauge(8),
          [](Console& c, GaugeDraw) { move_below_output(c); }, text("report")}},
        {"a screen without row 8", {text("ab"), gauge(12), gauge(9), text("c")}, 4},
    };
}

// A terminal as the renderer's bytes leave it: cursor moves, the screen
// clear, the intensity, line feeds that scroll at the bottom, and glyphs
// written with the wrap deferred at column 80.
struct VirtualTerminal {
    struct Shown {
        unsigned char ch = ' ';
        bool bold = false;
    };
    int rows;
    std::vector<Shown> cells;
    int col = 1, row = 1;
    bool bold = false, wrap_pending = false;
    std::map<std::string, unsigned char> glyphs;  // the UTF-8 of each CP437 byte

    explicit VirtualTerminal(int rows_) : rows(rows_), cells(rows_ * kScreenColumns) {
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            append_glyph_utf8(utf8, static_cast<unsigned char>(b));
            glyphs[utf8] = static_cast<unsigned char>(b);
        }
    }
    Shown& at(int c, int r) { return cells[(r - 1) * kScreenColumns + (c - 1)]; }
    void line_feed() {
        if (row < rows) {
            ++row;
            return;
        }
        cells.erase(cells.begin(), cells.begin() + kScreenColumns);
        cells.resize(cells.size() + kScreenColumns);
    }
    void apply(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t j = i + 2;
                std::vector<int> params{0};
                while (j < bytes.size() &&
                       (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
                    if (bytes[j] == ';') {
                        params.push_back(0);
                    } else {
                        params.back() = params.back() * 10 + (bytes[j] - '0');
                    }
                    ++j;
                }
                ASSERT_LT(j, bytes.size());
                const char final = bytes[j];
                if (final == 'H') {
                    row = params[0] == 0 ? 1 : params[0];
                    col = params.size() < 2 || params[1] == 0 ? 1 : params[1];
                } else if (final == 'J') {
                    ASSERT_EQ(params[0], 2);
                    cells.assign(cells.size(), Shown{});
                } else if (final == 'm') {
                    bold = params[0] == 1;
                } else {
                    ADD_FAILURE() << "unexpected sequence final " << final;
                }
                wrap_pending = false;
                i = j + 1;
            } else if (b == '\r') {
                col = 1;
                wrap_pending = false;
                ++i;
            } else if (b == '\n') {
                line_feed();
                wrap_pending = false;
                ++i;
            } else {
                const std::size_t length = b < 0x80 ? 1 : utf8_lead(b).follow + 1;
                const auto glyph = glyphs.find(bytes.substr(i, length));
                ASSERT_NE(glyph, glyphs.end()) << "no glyph at byte " << i;
                if (wrap_pending) {
                    col = 1;
                    line_feed();
                    wrap_pending = false;
                }
                at(col, row) = {glyph->second, bold};
                if (col == kScreenColumns) {
                    wrap_pending = true;
                } else {
                    ++col;
                }
                i += length;
            }
        }
    }
};

// The terminal shows the model: every character, and the intensity of every
// one that is not a blank (a blank looks the same in either).
void expect_terminal_shows_model(const VirtualTerminal& vt, const Screen& s, const char* what) {
    for (int row = 1; row <= s.rows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
            const Cell& cell = cell_at(s, col, row);
            const auto& shown = vt.cells[(row - 1) * kScreenColumns + (col - 1)];
            EXPECT_EQ(shown.ch, cell.ch) << what << ": column " << col << ", row " << row;
            if (cell.ch != ' ') {
                EXPECT_EQ(shown.bold, cell.attr == Attr::high)
                    << what << ": column " << col << ", row " << row;
            }
        }
    }
}

void expect_same_cursor(const Console& lazy, const Console& eager, const std::string& what) {
    EXPECT_EQ(lazy.screen.col, eager.screen.col) << what;
    EXPECT_EQ(lazy.screen.row, eager.screen.row) << what;
    EXPECT_EQ(lazy.screen.highlight, eager.screen.highlight) << what;
    EXPECT_EQ(lazy.screen.highlight_off_seen, eager.screen.highlight_off_seen) << what;
    EXPECT_EQ(lazy.flow.col, eager.flow.col) << what;
    EXPECT_EQ(lazy.flow.row, eager.flow.row) << what;
}

void expect_same_cells(const Screen& lazy, const Screen& eager, const char* what) {
    for (int row = 1; row <= eager.rows; ++row) {
        EXPECT_EQ(row_text(lazy, row), row_text(eager, row)) << what << ": row " << row;
        for (int col = 1; col <= kScreenColumns; ++col) {
            EXPECT_EQ(cell_at(lazy, col, row).attr, cell_at(eager, col, row).attr)
                << what << ": column " << col << ", row " << row;
        }
    }
}

// The cursor after every step, the cells and the transcript at the end (a
// look at a cell would write the pending read-out sooner), the same as from
// redraws written at once.
TEST(MemoryGauge, LazyRedrawsLeaveTheModelOfRedrawsWrittenAtOnce) {
    for (const GaugeCase& k : gauge_cases()) {
        TestConsole lazy({.rows = k.rows, .input = k.input});
        TestConsole eager({.rows = k.rows, .input = k.input});
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            k.steps[i](lazy.console, draw_memory_gauge);
            k.steps[i](eager.console, gauge_at_once);
            expect_same_cursor(lazy.console, eager.console,
                               std::string(k.what) + ", step " + std::to_string(i + 1));
        }
        expect_same_cells(lazy.console.screen, eager.console.screen, k.what);
        EXPECT_EQ(take_output(lazy), take_output(eager)) << k.what;
    }
}

// Applied to a terminal, what the terminal renderer sends leaves there the
// model it has then, at a flush after every step, and with one flush at the
// end alone.
TEST(MemoryGauge, TerminalShowsTheModelAfterEveryFlush) {
    for (const GaugeCase& k : gauge_cases()) {
        for (const bool every_step : {true, false}) {
            TestConsole t({.renderer = RendererKind::terminal, .rows = k.rows, .input = k.input});
            const Console& c = t.console;
            VirtualTerminal vt(k.rows);
            for (std::size_t i = 0; i < k.steps.size(); ++i) {
                k.steps[i](t.console, draw_memory_gauge);
                if (!every_step && i + 1 < k.steps.size()) {
                    continue;
                }
                const std::string what =
                    std::string(k.what) + ", flushed after step " + std::to_string(i + 1);
                vt.apply(take_output(t));
                expect_terminal_shows_model(vt, c.screen, what.c_str());
            }
        }
    }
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

// A run that needs no screen leaves its console unopened, and still closes it.
TEST(TerminalRenderer, ConsoleNeverOpenedClosesWithoutOutput) {
    Console never_opened;
    close_console(never_opened);
    EXPECT_EQ(never_opened.pending, "");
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
