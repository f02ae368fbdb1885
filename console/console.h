// The console layer: an 80-column text screen with a cursor and two
// intensities. It is the only code that knows about terminals. A screen
// model in memory is the truth; the renderer chosen at open turns what
// changes in the model into terminal sequences, or into a plain transcript
// when standard output is not a capable terminal.
//
// This is the facade: opening and closing, writing, the cursor, the flush.
// Keys are read through console/keys.h, lines through console/line_editor.h,
// and the memory read-out is drawn through console/memory_gauge.h.
//
// Characters are code page 437 bytes. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "console/keys.h"
#include "console/memory_gauge.h"
#include "console/screen.h"
#include "console/terminal_renderer.h"
#include "console/transcript_renderer.h"

namespace polyfold {

// Where the dialogue stands: the position behind its last text (not the
// gauge's), where a runtime error report or an interrupt goes; and whether
// what is written now is kept out of the transcript (`quiet` > 0: a gauge
// redraw, the editing of a typed line, a move back to the dialogue).
struct DialogueFlow {
    int col = 1;
    int row = 1;
    bool in_gauge = false;  // a gauge redraw moves the cursor, not the dialogue
    int quiet = 0;
};

using RendererState = std::variant<TerminalRenderer, TranscriptRenderer>;

struct Console {
    Screen screen;
    RendererState renderer;  // chosen at open
    std::string pending;     // the renderer's bytes, sent to out_fd at a flush or once 8 KiB gather
    int out_fd = -1;
    bool out_is_terminal = false;  // out_fd is a terminal, whichever renderer it has
    DialogueFlow flow;
    KeyInput input;
    GaugeThrottle gauge;
};

// Sets up `console` for the process's standard input and output: a terminal
// renderer when stdout is a terminal that reports at least 80 columns and 8
// rows, the transcript otherwise. Registers the terminal's hooks with the
// signal policy and the action of a Ctrl-C.
// Without `reads_input` the console reads nothing (every key read is the
// end of input) and never touches the terminal's modes, so that a run whose
// questions are answered beforehand is not stopped in the background.
void open_standard_console(Console& console, bool reads_input = true);

// Restores the terminal's modes and flushes; safe to call more than once.
void close_console(Console& console);

void clear_screen(Console& console);
void goto_xy(Console& console, int col, int row);  // outside the screen: ignored
int cursor_row(const Console& console);
void write_text(Console& console, std::string_view text);
void write_char(Console& console, unsigned char ch);
void write_number(Console& console, std::int64_t value);
void line_end(Console& console);
void highlight_on(Console& console);
void highlight_off(Console& console);
void write_line(Console& console, std::string_view text);         // the text, then a line end
void write_highlighted(Console& console, std::string_view text);  // the text in high intensity

// Sends what is pending to the terminal or the transcript. Between flushes
// the bytes go out whenever 8 KiB have gathered, so that a long table is
// written as it is made; the terminal's cells still follow the model at the
// flush.
void flush(Console& console);

// Moves the cursor back to the end of the dialogue's last text, undoing the
// gauge's move, so that a message can follow the open progress line.
void return_to_flow(Console& console);

// Moves the cursor to the start of the line below everything the run has
// written (for the runtime error report) and flushes.
void move_below_output(Console& console);

}  // namespace polyfold
