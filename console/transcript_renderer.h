// The transcript renderer: plain text for logs, pipes and terminals too
// narrow for the screen, one output line per screen line. It writes the
// dialogue's text as it flows; what is kept out of it (`quiet`: the gauge,
// the editing of a typed line, a move back to the dialogue) leaves no trace.
//
// The renderers take the same events of the model under the same names (the
// console calls the chosen one's); `out` collects the bytes until a flush.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace polyfold {

struct TranscriptRenderer {
    // The column of the next character on the current transcript line and
    // the screen row that line belongs to.
    int col = 1;
    int row = 1;
    // On a terminal too narrow for the screen the typing of a line and its
    // editing show as they happen: the terminal's width (0 when not known)
    // and the line being typed, while it is.
    bool live_typing = false;
    int terminal_columns = 0;
    const std::string* live_line = nullptr;
};

// The cursor moved to (col, row).
void render_goto(TranscriptRenderer& r, std::string& out, int col, int row, bool quiet);

// The character `cell.ch` was written at the cursor.
void render_cell(TranscriptRenderer& r, std::string& out, const Cell& cell, bool quiet);

// The characters `text` were written from the cursor on, all on its row:
// as render_cell for each of them in turn.
void render_cells(TranscriptRenderer& r, std::string& out, std::string_view text, bool quiet);

// A line end on screen row `row`, before the cursor moves down.
void render_line_end(TranscriptRenderer& r, std::string& out, int row, bool quiet);

// An operation is over and the cursor stands on screen row `row`.
void render_settle(TranscriptRenderer& r, int row, bool quiet);

// What is pending is about to be sent; `resumed` after a suspend and resume.
void render_flush(TranscriptRenderer& r, std::string& out, const Screen& screen, bool resumed);

// A report follows on another stream: the open transcript line ends.
void render_below_output(TranscriptRenderer& r, std::string& out, const Screen& screen);

// A line is being typed (`line`, as far as it is held) or no longer (null).
void render_typing(TranscriptRenderer& r, const std::string* line);

// The character `ch` was taken into the line being typed.
void render_typed(TranscriptRenderer& r, std::string& out, unsigned char ch);

// The last character of the line being typed was taken back; `held` is
// what is left of the line.
void render_rubbed_out(TranscriptRenderer& r, std::string& out, const std::string& held);

// The typed line `held` is finished; it goes into the transcript once.
void render_typed_line(TranscriptRenderer& r, std::string& out, const std::string& held,
                       bool quiet);

// The events that leave no trace in a transcript.
inline void render_clear(TranscriptRenderer&, std::string&, const Screen&) {}
inline void render_scroll(TranscriptRenderer&, std::string&, const Screen&) {}

}  // namespace polyfold
