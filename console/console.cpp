#include "console/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/interrupt.h"
#include "base/write_all.h"
#include "console/console_internal.h"
#include "console/terminal_modes.h"

namespace polyfold {

namespace {

Console* active_console = nullptr;

// The renderer's bytes go out whenever this many have gathered, so that a
// long table is written as it is made and not held whole until the next
// flush; only how the bytes are split between writes changes.
constexpr std::size_t kSendAtBytes = 8192;

// A failed write means the console is gone: nothing sensible is left to tell it.
void send_pending(Console& c) {
    static_cast<void>(write_all(c.out_fd, c.pending.data(), c.pending.size()));
    c.pending.clear();
}

// After every operation: the dialogue's position (unless the gauge moved the
// cursor) and the renderer learn where the cursor stands.
template <typename Renderer>
void note_flow(Console& c, Renderer& r) {
    if (!c.flow.in_gauge) {
        c.flow.col = c.screen.col;
        c.flow.row = c.screen.row;
    }
    render_settle(r, c.screen.row, quiet(c));
    if (c.pending.size() >= kSendAtBytes) {
        send_pending(c);
    }
}

// The cursor to column 1 of the next row; the renderer learns of a scroll
// before the model's rows move.
template <typename Renderer>
void to_next_row(Console& c, Renderer& r) {
    if (on_last_row(c.screen)) {
        render_scroll(r, c.pending, c.screen);
    }
    next_row(c.screen);
}

template <typename Renderer>
void put_char(Console& c, Renderer& r, unsigned char ch) {
    Screen& s = c.screen;
    const Cell next{ch, current_attr(s)};
    render_cell(r, c.pending, next, quiet(c));
    cell_at(s, s.col, s.row) = next;
    if (s.col == kScreenColumns) {
        to_next_row(c, r);  // the wrap follows a character in column 80 at once
    } else {
        ++s.col;
    }
}

}  // namespace

void open_console(Console& console, const ConsoleSetup& setup) {
    console = Console{};
    reset_screen(console.screen, setup.rows);
    const bool terminal = setup.renderer == RendererKind::terminal;
    if (terminal) {
        // The terminal is taken to show the blank screen the model starts with.
        console.renderer = TerminalRenderer{
            .shown = std::vector<Cell>(static_cast<std::size_t>(setup.rows * kScreenColumns))};
    } else {
        console.renderer =
            TranscriptRenderer{.live_typing = setup.in_is_terminal && setup.out_is_terminal,
                               .terminal_columns = setup.out_columns};
    }
    console.out_fd = setup.out_fd;
    console.out_is_terminal = setup.out_is_terminal;
    console.input.fd = setup.in_fd;
    console.input.is_terminal = setup.in_is_terminal;
    // Typed at a terminal while the transcript goes elsewhere, a line is
    // typed in the terminal's own line mode, whose echo the user sees.
    console.input.lines_by_terminal = !terminal && setup.in_is_terminal && !setup.out_is_terminal;
    console.gauge.live = terminal;
}

void fit_to_terminal(ConsoleSetup& setup, const std::optional<TerminalSize>& size) {
    if (!size) {
        return;
    }
    if (size->columns > 0) {
        setup.out_columns = size->columns;
    }
    // The screen needs 80 columns and, for the memory read-out, 8 rows; a
    // terminal that reports 0 of either tells nothing it could be drawn on.
    if (size->columns >= kScreenColumns && size->rows >= kGaugeRow) {
        setup.renderer = RendererKind::terminal;
        setup.rows = size->rows;
    }
}

void open_standard_console(Console& console, bool reads_input) {
    ConsoleSetup setup{.out_fd = STDOUT_FILENO, .in_fd = reads_input ? STDIN_FILENO : -1};
    setup.in_is_terminal = reads_input && isatty(STDIN_FILENO) != 0;
    setup.out_is_terminal = isatty(STDOUT_FILENO) != 0;
    struct winsize size {};
    if (setup.out_is_terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        fit_to_terminal(setup, TerminalSize{.columns = size.ws_col, .rows = size.ws_row});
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
    with_renderer(c, [&](auto& r) {
        clear_cells(c.screen);
        render_clear(r, c.pending, c.screen);
        note_flow(c, r);
    });
}

void goto_xy(Console& c, int col, int row) {
    if (!move_cursor(c.screen, col, row)) {
        return;
    }
    with_renderer(c, [&](auto& r) {
        render_goto(r, c.pending, col, row, quiet(c));
        note_flow(c, r);
    });
}

int cursor_row(const Console& c) {
    return c.screen.row;
}

void write_text(Console& c, std::string_view text) {
    with_renderer(c, [&](auto& r) {
        // As put_char for each character, a row's piece at a time.
        Screen& s = c.screen;
        while (!text.empty()) {
            const auto room = static_cast<std::size_t>(kScreenColumns + 1 - s.col);
            const std::string_view piece = text.substr(0, std::min(room, text.size()));
            render_cells(r, c.pending, piece, quiet(c));
            const Attr attr = current_attr(s);
            Cell* cell = &cell_at(s, s.col, s.row);
            for (const char ch : piece) {
                *cell++ = Cell{static_cast<unsigned char>(ch), attr};
            }
            text.remove_prefix(piece.size());
            if (piece.size() == room) {
                s.col = kScreenColumns;
                to_next_row(c, r);  // the wrap follows a character in column 80 at once
            } else {
                s.col += static_cast<int>(piece.size());
            }
        }
        note_flow(c, r);
    });
}

void write_char(Console& c, unsigned char ch) {
    with_renderer(c, [&](auto& r) {
        put_char(c, r, ch);
        note_flow(c, r);
    });
}

void write_number(Console& c, std::int64_t value) {
    write_text(c, std::to_string(value));
}

void line_end(Console& c) {
    poll_interrupt();
    leave_raw_mode();  // a dialogue line is over: keys are no longer read one by one
    with_renderer(c, [&](auto& r) {
        render_line_end(r, c.pending, c.screen.row, quiet(c));
        to_next_row(c, r);
        note_flow(c, r);
    });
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

void flush(Console& c) {
    settle_readout(c.screen);  // the model is whole at every flush, whatever the renderer reads
    const bool resumed = take_resumed();
    with_renderer(c, [&](auto& r) { render_flush(r, c.pending, c.screen, resumed); });
    if (c.pending.empty()) {
        return;
    }
    note_flush(c.gauge);
    send_pending(c);
}

void return_to_flow(Console& c) {
    if (c.screen.col != c.flow.col || c.screen.row != c.flow.row) {
        ++c.flow.quiet;
        goto_xy(c, c.flow.col, c.flow.row);
        --c.flow.quiet;
    }
}

void move_below_output(Console& c) {
    return_to_flow(c);
    ++c.flow.quiet;
    if (c.screen.col != 1) {
        line_end(c);
    }
    --c.flow.quiet;
    // The report goes to standard error, behind the renderer's back.
    with_renderer(c, [&](auto& r) { render_below_output(r, c.pending, c.screen); });
    flush(c);
}

}  // namespace polyfold
