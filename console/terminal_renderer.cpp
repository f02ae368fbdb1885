#include "console/terminal_renderer.h"

#include <algorithm>
#include <cstddef>

#include "base/cp437.h"

namespace polyfold {

namespace {

void move_to(TerminalRenderer& r, std::string& out, int col, int row) {
    if (r.row == row && r.col == col) {
        return;
    }
    if (r.row == row && col == 1) {
        out += '\r';
    } else if (r.row != 0 && row == r.row + 1 && col == 1) {
        out += "\r\n";
    } else {
        out += "\x1b[";
        out += std::to_string(row);
        out += ';';
        out += std::to_string(col);
        out += 'H';
    }
    r.col = col;
    r.row = row;
}

void set_attr(TerminalRenderer& r, std::string& out, Attr attr) {
    if (r.attr == attr) {
        return;
    }
    switch (attr) {
        case Attr::high:
            out += "\x1b[1m";
            break;
        case Attr::normal:
            out += "\x1b[22m";
            break;
        case Attr::start:
            out += "\x1b[0m";
            break;
    }
    r.attr = attr;
}

// The rows the terminal is known to show: none for a console that was never
// opened, which a flush or a report then leaves as it is.
int shown_rows(const TerminalRenderer& r) {
    return static_cast<int>(r.shown.size()) / kScreenColumns;
}

Cell* shown_row(TerminalRenderer& r, int row) {
    return r.shown.data() + static_cast<std::ptrdiff_t>(row - 1) * kScreenColumns;
}

void draw_cell(TerminalRenderer& r, std::string& out, int col, int row, const Cell& cell) {
    move_to(r, out, col, row);
    set_attr(r, out, cell.attr);
    append_glyph_utf8(out, cell.ch);
    r.col = col + 1;  // 81: the terminal's wrap is pending
}

// Redraws the whole terminal from the model.
void repaint(TerminalRenderer& r, std::string& out, const Screen& s) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    r.attr = Attr::start;
    r.col = 1;
    r.row = 1;
    for (int row = 1; row <= shown_rows(r); ++row) {
        const Cell* cells = row_cells(s, row);
        for (int col = 1; col <= kScreenColumns; ++col) {
            const Cell& cell = cells[col - 1];
            if (cell.ch != ' ' || cell.attr == Attr::high) {
                draw_cell(r, out, col, row, cell);
            }
        }
        std::copy(cells, cells + kScreenColumns, shown_row(r, row));
    }
}

// Sends the cells where the model differs from what the terminal shows,
// row by row from the top.
void send_changes(TerminalRenderer& r, std::string& out, const Screen& s) {
    for (int row = 1; row <= shown_rows(r); ++row) {
        const Cell* now = row_cells(s, row);
        Cell* shown = shown_row(r, row);
        if (std::equal(now, now + kScreenColumns, shown)) {
            continue;
        }
        for (int col = 1; col <= kScreenColumns; ++col) {
            if (now[col - 1] != shown[col - 1]) {
                draw_cell(r, out, col, row, now[col - 1]);
                shown[col - 1] = now[col - 1];
            }
        }
    }
}

}  // namespace

void render_clear(TerminalRenderer& r, std::string& out, const Screen& screen) {
    out += "\x1b[H\x1b[2J";
    r.col = 1;
    r.row = 1;
    std::fill(r.shown.begin(), r.shown.end(), Cell{' ', current_attr(screen)});  // as the model's
}

void render_scroll(TerminalRenderer& r, std::string& out, const Screen& screen) {
    send_changes(r, out, screen);
    move_to(r, out, 1, screen.rows);
    out += '\n';
    r.col = 1;
    // The terminal's rows move up as the model's will, with a blank row below.
    const auto width = static_cast<std::ptrdiff_t>(kScreenColumns);
    std::copy(r.shown.begin() + width, r.shown.end(), r.shown.begin());
    std::fill(r.shown.end() - width, r.shown.end(), Cell{' ', current_attr(screen)});
}

void render_flush(TerminalRenderer& r, std::string& out, const Screen& screen, bool resumed) {
    if (resumed) {
        // Draw the model afresh instead of the changes.
        out.clear();
        repaint(r, out, screen);
    } else {
        send_changes(r, out, screen);
    }
    if (!out.empty()) {
        move_to(r, out, screen.col, screen.row);
    }
}

void render_below_output(TerminalRenderer& r, std::string& out, const Screen& screen) {
    send_changes(r, out, screen);
    move_to(r, out, screen.col, screen.row);
}

}  // namespace polyfold
