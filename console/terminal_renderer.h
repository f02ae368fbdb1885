// The terminal renderer: ANSI sequences for a terminal of at least 80
// columns. It keeps what the terminal shows and sends the cells where the
// screen model differs when the console flushes (and before the rows
// move), so a cell that changes many times between two flushes costs its
// bytes once, and one that changes back costs none. The real cursor and
// intensity follow the model lazily.
//
// The renderers take the same events of the model under the same names (the
// console calls the chosen one's); `out` collects the bytes until a flush.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace polyfold {

struct TerminalRenderer {
    // Where the real cursor is (row 0: not known) and the terminal's
    // intensity now.
    int col = 1;
    int row = 0;
    Attr attr = Attr::start;
    // The cells as the terminal shows them, laid out as the model's; taken
    // at start to be the model's blank screen.
    std::vector<Cell> shown;
};

// The screen was cleared and the cursor is at the top left.
void render_clear(TerminalRenderer& r, std::string& out, const Screen& screen);

// The rows of `screen` are about to move up by one.
void render_scroll(TerminalRenderer& r, std::string& out, const Screen& screen);

// What is pending is about to be sent; `resumed` after a suspend and resume,
// when the terminal holds what others wrote meanwhile and is drawn afresh.
void render_flush(TerminalRenderer& r, std::string& out, const Screen& screen, bool resumed);

// A report follows on another stream: the cells that differ are sent and
// the real cursor goes where the model's is, even when no cell differs.
void render_below_output(TerminalRenderer& r, std::string& out, const Screen& screen);

// The events that need nothing on a terminal: its cells are sent at the
// flush, and its cursor stands wherever the last one was sent.
inline void render_cell(TerminalRenderer&, std::string&, const Cell&, bool) {}
inline void render_cells(TerminalRenderer&, std::string&, std::string_view, bool) {}
inline void render_goto(TerminalRenderer&, std::string&, int, int, bool) {}
inline void render_line_end(TerminalRenderer&, std::string&, int, bool) {}
inline void render_settle(TerminalRenderer&, int, bool) {}
inline void render_typing(TerminalRenderer&, const std::string*) {}
inline void render_typed(TerminalRenderer&, std::string&, unsigned char) {}
inline void render_rubbed_out(TerminalRenderer&, std::string&, const std::string&) {}
inline void render_typed_line(TerminalRenderer&, std::string&, const std::string&, bool) {}

}  // namespace polyfold
