// The memory read-out: where it draws, what it leaves behind, and its lazy
// redraws held to redraws written at once and to what a terminal shows.
#include "console/memory_gauge.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_testing.h"
#include "console/line_editor.h"
#include "tests/support/model_terminal.h"

namespace polyfold {
namespace {

TEST(MemoryGauge, ShorterNumberLeavesNoStaleCharacters) {
    TestConsole t;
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
    TestConsole t;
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
    TestConsole t;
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
        {"the same value drawn again", {gauge(50), gauge(50), gauge(49), gauge(49), text("x")}},
        {"the same value after a move",
         {gauge(50), go(1, 12), gauge(50), text("x"), gauge(50), gauge(50)}},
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

// Applied to the model terminal, what the terminal renderer sends leaves
// there the model the console has then, with the cursor where the renderer
// takes it to be, at a flush after every step, and with one flush at the
// end alone.
TEST(MemoryGauge, TerminalShowsTheModelAfterEveryFlush) {
    for (const GaugeCase& k : gauge_cases()) {
        for (const bool every_step : {true, false}) {
            TestConsole t({.renderer = RendererKind::terminal, .rows = k.rows, .input = k.input});
            support::ModelTerminal terminal(k.rows);
            for (std::size_t i = 0; i < k.steps.size(); ++i) {
                k.steps[i](t.console, draw_memory_gauge);
                if (!every_step && i + 1 < k.steps.size()) {
                    continue;
                }
                support::replay(terminal, take_output(t));
                EXPECT_EQ(support::terminal_difference(terminal, t.console), "")
                    << k.what << ", flushed after step " << i + 1;
            }
        }
    }
}

}  // namespace
}  // namespace polyfold
