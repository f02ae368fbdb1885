// The console layer: an 80-column text screen with a cursor, two intensities,
// key and line input, and the memory read-out. It is the only code that knows
// about terminals. A screen model in memory is the truth; a renderer turns
// what changes in the model into terminal sequences, or into a plain
// transcript when standard output is not a capable terminal.
//
// Characters are code page 437 bytes. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace polyfold {

inline constexpr int kLineLimit = 126;  // characters that read_line holds at most

// read_key's result when the input has ended and no key can come.
inline constexpr int kEndOfInput = -1;

enum class RendererKind {
    terminal,    // ANSI sequences, only what changed
    transcript,  // plain lines for logs and pipes
};

struct Console {
    Screen screen;
    RendererKind renderer = RendererKind::transcript;

    // Output: bytes wait here until flush, which sends them to `out_fd`.
    std::string pending;
    int out_fd = -1;

    // Terminal renderer: where the real cursor is and which intensity the
    // terminal uses now. term_row 0 means "unknown".
    int term_col = 1;
    int term_row = 0;
    Attr term_attr = Attr::start;

    // Transcript renderer: the column of the next character on the current
    // transcript line and the screen row that line belongs to.
    int script_col = 1;
    int script_row = 1;
    int quiet = 0;  // > 0 while a gauge redraw or an echo is kept out of the transcript
    bool in_gauge = false;
    unsigned gauge_draws = 0;        // redraws since the last look at the clock
    std::int64_t last_flush_ms = 0;  // monotonic time of the last flush

    // The position behind the last text of the dialogue (not the gauge):
    // where a runtime error report or an interrupt goes.
    int flow_col = 1;
    int flow_row = 1;

    // Input: from `in_fd`; a console without one (-1) reads the end of input.
    int in_fd = -1;
    bool in_is_terminal = false;
    bool out_is_terminal = false;            // standard output, whichever renderer it has
    int out_columns = 0;                     // the width of that terminal; 0 when unknown
    const std::string* live_line = nullptr;  // the line being typed on a narrow terminal
    std::vector<int> key_queue;              // keys decoded but not yet returned
    std::string byte_pushback;               // bytes read ahead but not yet decoded
};

// Sets up `console` for the process's standard input and output: a terminal
// renderer when stdout is a terminal of at least 80 columns, the transcript
// otherwise. Installs the signal handling that restores the terminal.
void open_standard_console(Console& console);

// Sets up a transcript console that writes to `out_fd` and reads nothing:
// for text printed outside a run, such as the usage lines of --help.
void open_plain_console(Console& console, int out_fd);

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

// One key without echo: a CP437 character, or 0 followed on the next call by
// a PC scan code for cursor and function keys, or kEndOfInput.
int read_key(Console& console);

// One line with echo and editing (Backspace, Esc, Enter). At the end of
// input the line ends as Enter would.
std::string read_line(Console& console);

// The memory read-out at column 19 of row 8, leaving the cursor behind it.
void draw_memory_gauge(Console& console, std::int64_t free_kb);

// Sends what is pending to the terminal or the transcript.
void flush(Console& console);

// Moves the cursor back to the end of the dialogue's last text, undoing the
// gauge's move, so that a message can follow the open progress line.
void return_to_flow(Console& console);

// Moves the cursor to the start of the line below everything the run has
// written (for the runtime error report) and flushes.
void move_below_output(Console& console);

}  // namespace polyfold
