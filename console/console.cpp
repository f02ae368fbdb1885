#include "console/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/interrupt.h"
#include "console/console_internal.h"
#include "console/cp437.h"
#include "console/terminal_modes.h"

namespace polyfold {

namespace {

Console* active_console = nullptr;

constexpr int kGaugeRow = 8;
constexpr int kGaugeColumn = 19;
constexpr int kEscTimeoutMs = 50;          // a lone Esc is told from a sequence by this pause
constexpr std::int64_t kLiveFlushMs = 50;  // the gauge is sent at least this often while it moves

std::int64_t monotonic_ms() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---------------------------------------------------------------------------
// Terminal renderer: the real cursor and intensity follow the model lazily,
// so only cells that change cost bytes.

void term_move(Console& c, int col, int row) {
    if (c.term_row == row && c.term_col == col) {
        return;
    }
    if (c.term_row == row && col == 1) {
        c.pending += '\r';
    } else if (c.term_row != 0 && row == c.term_row + 1 && col == 1) {
        c.pending += "\r\n";
    } else {
        c.pending += "\x1b[";
        c.pending += std::to_string(row);
        c.pending += ';';
        c.pending += std::to_string(col);
        c.pending += 'H';
    }
    c.term_col = col;
    c.term_row = row;
}

void term_set_attr(Console& c, Attr attr) {
    if (c.term_attr == attr) {
        return;
    }
    switch (attr) {
        case Attr::high:
            c.pending += "\x1b[1m";
            break;
        case Attr::normal:
            c.pending += "\x1b[22m";
            break;
        case Attr::start:
            c.pending += "\x1b[0m";
            break;
    }
    c.term_attr = attr;
}

void term_scroll(Console& c) {
    term_move(c, 1, c.screen.rows);
    c.pending += '\n';
    c.term_col = 1;
}

// ---------------------------------------------------------------------------
// Transcript renderer: plain text, one output line per screen line.

bool script_on(const Console& c) {
    return c.renderer == RendererKind::transcript && c.quiet == 0;
}

void script_put(Console& c, unsigned char ch) {
    append_glyph_utf8(c.pending, ch);
    if (++c.script_col > kScreenColumns) {
        c.pending += '\n';
        c.script_col = 1;
    }
}

void script_line_end(Console& c) {
    c.pending += '\n';
    c.script_col = 1;
}

// ---------------------------------------------------------------------------
// Model operations with their rendering.

void note_flow(Console& c) {
    if (!c.in_gauge) {
        c.flow_col = c.screen.col;
        c.flow_row = c.screen.row;
    }
    if (script_on(c)) {
        c.script_row = c.screen.row;
    }
}

void advance_row(Console& c) {
    if (next_row(c.screen) && c.renderer == RendererKind::terminal) {
        term_scroll(c);
    }
}

void put_char(Console& c, unsigned char ch) {
    Screen& s = c.screen;
    const Cell next{ch, current_attr(s)};
    Cell& target = cell_at(s, s.col, s.row);
    if (c.renderer == RendererKind::terminal && !(target == next)) {
        term_move(c, s.col, s.row);
        term_set_attr(c, next.attr);
        append_glyph_utf8(c.pending, ch);
        c.term_col = s.col + 1;  // 81: the terminal's wrap is pending
    }
    target = next;
    if (script_on(c)) {
        script_put(c, ch);
    }
    if (advance_cursor(s) && c.renderer == RendererKind::terminal) {
        term_scroll(c);
    }
}

void write_out(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the console is gone; nothing sensible is left to tell it
        }
        done += static_cast<std::size_t>(n);
    }
}

// Redraws the whole terminal from the model, after a suspend and resume.
void repaint(Console& c) {
    if (c.renderer != RendererKind::terminal) {
        return;
    }
    c.pending += "\x1b[0m\x1b[H\x1b[2J";
    c.term_attr = Attr::start;
    c.term_col = 1;
    c.term_row = 1;
    const Screen& s = c.screen;
    for (int row = 1; row <= s.rows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
            const Cell& cell = cell_at(s, col, row);
            if (cell.ch == ' ' && cell.attr != Attr::high) {
                continue;
            }
            term_move(c, col, row);
            term_set_attr(c, cell.attr);
            append_glyph_utf8(c.pending, cell.ch);
            c.term_col = col + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Input.

constexpr int kTimedOut = -2;

// One byte of input: a byte, kEndOfInput, or kTimedOut when `timeout_ms` is
// not negative and nothing came in time.
int read_byte(Console& c, int timeout_ms) {
    if (!c.byte_pushback.empty()) {
        const auto b = static_cast<unsigned char>(c.byte_pushback.front());
        c.byte_pushback.erase(0, 1);
        return b;
    }
    if (c.in_fd < 0) {
        return kEndOfInput;
    }
    for (;;) {
        if (timeout_ms >= 0) {
            struct pollfd p {
                c.in_fd, POLLIN, 0
            };
            const int ready = ::poll(&p, 1, timeout_ms);
            if (ready == 0) {
                return kTimedOut;
            }
            if (ready < 0 && errno == EINTR) {
                poll_interrupt();
                flush(c);  // repaints after a suspend and resume
                continue;
            }
        }
        unsigned char b = 0;
        const ssize_t n = ::read(c.in_fd, &b, 1);
        if (n == 1) {
            return b;
        }
        if (n < 0 && errno == EINTR) {
            poll_interrupt();
            flush(c);  // repaints after a suspend and resume
            continue;
        }
        return kEndOfInput;  // end of file, or an input that can no longer be read
    }
}

int follow_timeout(const Console& c) {
    return c.in_is_terminal ? kEscTimeoutMs : -1;
}

int scan_code_for_tilde(int param) {
    switch (param) {
        case 1:
        case 7:
            return 71;  // Home
        case 2:
            return 82;  // Ins
        case 3:
            return 83;  // Del
        case 4:
        case 8:
            return 79;  // End
        case 5:
            return 73;  // PgUp
        case 6:
            return 81;  // PgDn
        case 11:
            return 59;  // F1
        case 12:
            return 60;
        case 13:
            return 61;
        case 14:
            return 62;
        case 15:
            return 63;  // F5
        case 17:
            return 64;
        case 18:
            return 65;
        case 19:
            return 66;
        case 20:
            return 67;
        case 21:
            return 68;  // F10
        case 23:
            return 133;  // F11
        case 24:
            return 134;  // F12
        default:
            return 0;
    }
}

int scan_code_for_final(int final_byte) {
    switch (final_byte) {
        case 'A':
            return 72;  // Up
        case 'B':
            return 80;  // Down
        case 'C':
            return 77;  // Right
        case 'D':
            return 75;  // Left
        case 'H':
            return 71;  // Home
        case 'F':
            return 79;  // End
        case 'P':
            return 59;  // F1
        case 'Q':
            return 60;
        case 'R':
            return 61;
        case 'S':
            return 62;  // F4
        default:
            return 0;
    }
}

// Reads the rest of an escape sequence whose introducer ("[" or "O") has been
// read; returns its scan code, or 0 for a sequence that means no key.
int decode_sequence(Console& c, int introducer) {
    const int timeout = follow_timeout(c);
    int b = read_byte(c, timeout);
    if (b < 0) {
        return 0;
    }
    if (introducer == 'O') {
        return scan_code_for_final(b);
    }
    if (b == '[') {  // the Linux console's F1 to F5: ESC [ [ A .. E
        const int f = read_byte(c, timeout);
        return f >= 'A' && f <= 'E' ? 59 + (f - 'A') : 0;
    }
    int param = 0;
    bool first_param = true;
    while (b >= 0x20 && b < 0x40) {  // parameter and intermediate bytes
        if (b >= '0' && b <= '9' && first_param) {
            param = param * 10 + (b - '0');
            if (param > 1000) {
                param = 1000;
            }
        } else if (b == ';') {
            first_param = false;
        }
        b = read_byte(c, timeout);
    }
    if (b < 0) {
        return 0;
    }
    return b == '~' ? scan_code_for_tilde(param) : scan_code_for_final(b);
}

// Decodes the rest of a UTF-8 sequence whose lead byte is `lead` into a CP437
// byte; -1 when it is not valid UTF-8 or has no CP437 glyph.
int decode_utf8(Console& c, int lead_byte) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(lead_byte));
    if (lead.follow == 0) {
        return -1;
    }
    char32_t cp = lead.bits;
    for (int i = 0; i < lead.follow; ++i) {
        const int b = read_byte(c, follow_timeout(c));
        if (b < 0 || (b & 0xC0) != 0x80) {
            if (b >= 0) {
                c.byte_pushback.push_back(static_cast<char>(b));
            }
            return -1;
        }
        cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
    }
    return cp437_from_unicode(cp);
}

}  // namespace

// ---------------------------------------------------------------------------

void open_console(Console& console, const ConsoleSetup& setup) {
    console = Console{};
    console.renderer = setup.renderer;
    reset_screen(console.screen, setup.rows);
    console.out_fd = setup.out_fd;
    console.in_fd = setup.in_fd;
    console.in_is_terminal = setup.in_is_terminal;
    console.out_is_terminal = setup.out_is_terminal;
    console.out_columns = setup.out_columns;
}

void open_plain_console(Console& console, int out_fd) {
    open_console(console, {.renderer = RendererKind::transcript, .out_fd = out_fd});
}

void open_standard_console(Console& console) {
    ConsoleSetup setup{.out_fd = STDOUT_FILENO, .in_fd = STDIN_FILENO};
    setup.in_is_terminal = isatty(STDIN_FILENO) != 0;
    setup.out_is_terminal = isatty(STDOUT_FILENO) != 0;
    struct winsize size {};
    const bool sized = setup.out_is_terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    if (sized && size.ws_col > 0) {
        setup.out_columns = size.ws_col;
    }
    // The screen needs 80 columns and, for the memory read-out, 8 rows.
    if (sized && size.ws_col >= kScreenColumns && (size.ws_row == 0 || size.ws_row >= kGaugeRow)) {
        setup.renderer = RendererKind::terminal;
        if (size.ws_row > 0) {
            setup.rows = size.ws_row;
        }
    }
    open_console(console, setup);

    // On its own terminal the program alone writes: no echo of typeahead or
    // of a ^C between the keys it reads.
    take_over_terminal(STDIN_FILENO, setup.in_is_terminal, setup.out_is_terminal);
    active_console = &console;
    set_interrupt_action([] {
        if (active_console != nullptr) {
            return_to_flow(*active_console);
            write_text(*active_console, "^C");
            line_end(*active_console);
            close_console(*active_console);
        }
    });
}

void close_console(Console& console) {
    flush(console);
    restore_terminal_modes();
}

void clear_screen(Console& c) {
    clear_cells(c.screen);
    if (c.renderer == RendererKind::terminal) {
        c.pending += "\x1b[H\x1b[2J";
        c.term_col = 1;
        c.term_row = 1;
    }
    note_flow(c);
}

void goto_xy(Console& c, int col, int row) {
    Screen& s = c.screen;
    if (!on_screen(s, col, row)) {
        return;
    }
    if (script_on(c) && row == c.script_row && col > c.script_col) {
        while (c.script_col < col) {
            script_put(c, ' ');
        }
    }
    s.col = col;
    s.row = row;
    note_flow(c);
}

int cursor_row(const Console& c) {
    return c.screen.row;
}

void write_text(Console& c, std::string_view text) {
    for (const char ch : text) {
        put_char(c, static_cast<unsigned char>(ch));
    }
    note_flow(c);
}

void write_char(Console& c, unsigned char ch) {
    put_char(c, ch);
    note_flow(c);
}

void write_number(Console& c, std::int64_t value) {
    write_text(c, std::to_string(value));
}

void line_end(Console& c) {
    poll_interrupt();
    leave_raw_mode();  // a dialogue line is over: keys are no longer read one by one
    // The transcript follows the screen's rows: a line end that only brings
    // the cursor back down from the gauge to the transcript's line adds none.
    if (script_on(c) && c.screen.row >= c.script_row) {
        script_line_end(c);
    }
    advance_row(c);
    note_flow(c);
}

void write_line(Console& c, std::string_view text) {
    write_text(c, text);
    line_end(c);
}

void write_highlighted(Console& c, std::string_view text) {
    highlight_on(c);
    write_text(c, text);
    highlight_off(c);
}

void highlight_on(Console& c) {
    c.screen.highlight = true;
}

void highlight_off(Console& c) {
    c.screen.highlight = false;
    c.screen.highlight_off_seen = true;
}

namespace {

// A key as read_key gives it; `raw` puts a terminal in raw mode first, or
// else its own line mode hands the keys over a line at a time.
int next_key(Console& c, bool raw) {
    if (!c.key_queue.empty()) {
        const int key = c.key_queue.front();
        c.key_queue.erase(c.key_queue.begin());
        return key;
    }
    flush(c);
    poll_interrupt();
    if (raw) {
        enter_raw_mode();
    }
    for (;;) {
        const int b = read_byte(c, -1);
        if (b == kEndOfInput) {
            return kEndOfInput;
        }
        if (b == 27) {
            const int next = read_byte(c, follow_timeout(c));
            if (next == '[' || next == 'O') {
                const int code = decode_sequence(c, next);
                if (code == 0) {
                    continue;  // a sequence that is no key of ours
                }
                c.key_queue.push_back(code);
                return 0;
            }
            if (next >= 0) {
                c.byte_pushback.push_back(static_cast<char>(next));
            }
            return 27;
        }
        if (b == 0) {  // Ctrl-@ has no character either
            c.key_queue.push_back(3);
            return 0;
        }
        if (b >= 0x80) {
            const int ch = decode_utf8(c, b);
            if (ch < 0) {
                continue;  // not valid UTF-8, or no character of the screen's set
            }
            return ch;
        }
        return b;
    }
}

}  // namespace

int read_key(Console& c) {
    return next_key(c, c.in_is_terminal);
}

namespace {

// Takes the last echoed character of a line typed on a narrow terminal back
// off the screen; `held` is what is left of the line. A backspace serves
// while the character stands on the cursor's row and not in the terminal's
// last column (where the cursor waits to wrap, and a backspace would miss
// it). Anywhere else no way back is sure without a control sequence, so
// what is left of the line is shown afresh, from the start of a row.
void live_rub_out(Console& c, const std::string& held) {
    const int on_line = c.script_col - 1;  // characters on this transcript line
    const int width = c.out_columns > 0 ? c.out_columns : kScreenColumns;
    if (on_line >= 1 && (on_line - 1) % width + 1 != width) {
        c.pending += "\b \b";
        --c.script_col;
        return;
    }
    if (on_line > 0) {
        script_line_end(c);
    }
    for (const char ch : held) {
        script_put(c, static_cast<unsigned char>(ch));
    }
}

}  // namespace

std::string read_line(Console& c) {
    // The transcript on a terminal (one too narrow for the screen) shows the
    // typing and its editing as it happens. Typed at a terminal while the
    // transcript goes elsewhere, the line is typed in the terminal's own line
    // mode, whose echo the user sees, and the transcript gets it once.
    const bool typed_at_terminal = c.renderer == RendererKind::transcript && c.in_is_terminal;
    const bool live = typed_at_terminal && c.out_is_terminal;
    const bool line_mode = typed_at_terminal && !c.out_is_terminal;
    std::string held;
    struct LiveLine {  // known to the console only while the line is read
        Console& c;
        ~LiveLine() { c.live_line = nullptr; }
    } const live_line{c};
    if (live) {
        c.live_line = &held;
    }
    // Erases the last echoed character from the screen.
    const auto rub_out = [&c, &held, live] {
        Screen& s = c.screen;
        const int col = s.col == 1 ? kScreenColumns : s.col - 1;
        const int row = s.col == 1 ? s.row - 1 : s.row;
        goto_xy(c, col, row);
        write_char(c, ' ');
        goto_xy(c, col, row);
        if (live) {
            live_rub_out(c, held);
        }
    };
    for (;;) {
        const int key = next_key(c, c.in_is_terminal && !line_mode);
        if (key == kEndOfInput || key == 13 || key == 10) {
            break;
        }
        ++c.quiet;  // the transcript shows the finished line once, not its editing
        if (key == 0) {
            next_key(c, false);  // the scan code of a key without a character: no editing key
        } else if (key == 8 || key == 127) {
            if (!held.empty()) {
                held.pop_back();
                rub_out();
            }
        } else if (key == 27) {
            while (!held.empty()) {
                held.pop_back();
                rub_out();
            }
        } else if (key >= 32 && held.size() < static_cast<std::size_t>(kLineLimit)) {
            held.push_back(static_cast<char>(key));
            write_char(c, static_cast<unsigned char>(key));
            if (live) {
                script_put(c, static_cast<unsigned char>(key));
            }
        }
        --c.quiet;
    }
    c.live_line = nullptr;  // the line end below may flush; the line is no longer typed
    if (script_on(c) && !live) {
        for (const char ch : held) {
            script_put(c, static_cast<unsigned char>(ch));
        }
    }
    line_end(c);
    return held;
}

void draw_memory_gauge(Console& c, std::int64_t free_kb) {
    poll_interrupt();  // the phases that move the gauge notice Ctrl-C here
    ++c.quiet;
    c.in_gauge = true;
    goto_xy(c, kGaugeColumn, kGaugeRow);
    highlight_on(c);
    write_number(c, free_kb);
    highlight_off(c);
    write_text(c, " KBytes   ");
    c.in_gauge = false;
    --c.quiet;
    // Long phases redraw the gauge many thousand times without waiting for a
    // key; sending the screen now and then keeps the read-out live.
    if (c.renderer == RendererKind::terminal && ++c.gauge_draws >= 256) {
        c.gauge_draws = 0;
        if (monotonic_ms() - c.last_flush_ms >= kLiveFlushMs) {
            flush(c);
        }
    }
}

void flush(Console& c) {
    const bool resumed = take_resumed();
    if (resumed && c.renderer == RendererKind::transcript) {
        if (c.live_line != nullptr) {
            // The shell has written its lines meanwhile, and the cursor
            // stands at the start of a row: the line being typed is shown
            // there again, so that its editing goes on where it can be seen.
            c.script_col = 1;
            for (const char ch : *c.live_line) {
                script_put(c, static_cast<unsigned char>(ch));
            }
        }
    }
    if (resumed && c.renderer == RendererKind::terminal) {
        // Whatever the shell wrote while the program was stopped is on the
        // screen now: draw the model afresh instead of the changes.
        c.pending.clear();
        repaint(c);
    }
    if (c.renderer == RendererKind::terminal && !c.pending.empty()) {
        term_move(c, c.screen.col, c.screen.row);
    }
    if (c.pending.empty()) {
        return;
    }
    c.last_flush_ms = monotonic_ms();
    write_out(c.out_fd, c.pending);
    c.pending.clear();
}

void return_to_flow(Console& c) {
    if (c.screen.col != c.flow_col || c.screen.row != c.flow_row) {
        ++c.quiet;
        goto_xy(c, c.flow_col, c.flow_row);
        --c.quiet;
    }
}

void move_below_output(Console& c) {
    return_to_flow(c);
    if (c.renderer == RendererKind::transcript) {
        if (c.script_col != 1) {
            script_line_end(c);
        }
        ++c.quiet;
        if (c.screen.col != 1) {
            line_end(c);
        }
        --c.quiet;
    } else {
        if (c.screen.col != 1) {
            line_end(c);
        }
        // The report goes to standard error, behind the renderer's back: the
        // terminal's cursor must be where the model's is, even when no cell
        // is left to send.
        term_move(c, c.screen.col, c.screen.row);
    }
    flush(c);
}

}  // namespace polyfold
