// The terminal renderer: ANSI sequences for a terminal of at least 80
// columns. The real cursor and intensity follow the screen model lazily, so
// only cells that change cost bytes.
//
// The renderers take the same events of the model under the same names (the
// console calls the chosen one's); `out` collects the bytes until a flush.
#pragma once

#include <string>

#include "console/screen.h"

namespace polyfold {

struct TerminalRenderer {
    // Where the real cursor is (row 0: not known) and the terminal's
    // intensity now.
    int col = 1;
    int row = 0;
    Attr attr = Attr::start;
};

// The screen was cleared and the cursor is at the top left.
void render_clear(TerminalRenderer& r, std::string& out);

// The cell at (col, row) goes from `before` to `after`.
void render_cell(TerminalRenderer& r, std::string& out, int col, int row, const Cell& before,
                 const Cell& after, bool quiet);

// The screen's rows moved up by one; it has `rows` rows.
void render_scroll(TerminalRenderer& r, std::string& out, int rows);

// What is pending is about to be sent; `resumed` after a suspend and resume,
// when the terminal holds what others wrote meanwhile and is drawn afresh.
void render_flush(TerminalRenderer& r, std::string& out, const Screen& screen, bool resumed);

// A report follows on another stream: the real cursor goes where the
// model's is, even when no cell is left to send.
void render_below_output(TerminalRenderer& r, std::string& out, const Screen& screen);

// The events that need nothing on a terminal: it shows the screen already.
inline void render_goto(TerminalRenderer&, std::string&, int, int, bool) {}
inline void render_line_end(TerminalRenderer&, std::string&, int, bool) {}
inline void render_settle(TerminalRenderer&, int, bool) {}
inline void render_typing(TerminalRenderer&, const std::string*) {}
inline void render_typed(TerminalRenderer&, std::string&, unsigned char) {}
inline void render_rubbed_out(TerminalRenderer&, std::string&, const std::string&) {}
inline void render_typed_line(TerminalRenderer&, std::string&, const std::string&, bool) {}

}  // namespace polyfold
