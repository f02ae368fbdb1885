#include "console/screen.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace polyfold {

namespace {

std::size_t cell_index(const Screen& screen, int col, int row) {
    int stored = row - 1 + screen.top;
    if (stored >= screen.rows) {
        stored -= screen.rows;
    }
    return static_cast<std::size_t>(stored * kScreenColumns + (col - 1));
}

// The characters of `value` in decimal, with a "-" when negative.
int decimal_width(std::int64_t value) {
    // For -123 the width starts at 2, and the steps -123, -12, -1 raise it to 4.
    int width = value < 0 ? 2 : 1;
    // Counted on the magnitude's negative, which holds the smallest value too.
    for (std::int64_t rest = value < 0 ? value : -value; rest <= -10; rest /= 10) {
        ++width;
    }
    return width;
}

}  // namespace

void reset_screen(Screen& screen, int rows) {
    screen = Screen{};
    screen.rows = rows;
    screen.cells.assign(static_cast<std::size_t>(rows * kScreenColumns), Cell{});
}

Attr current_attr(const Screen& screen) {
    if (screen.highlight) {
        return Attr::high;
    }
    return screen.highlight_off_seen ? Attr::normal : Attr::start;
}

const Cell& cell_at(const Screen& screen, int col, int row) {
    settle_readout(screen);
    return screen.cells[cell_index(screen, col, row)];
}

Cell& cell_at(Screen& screen, int col, int row) {
    settle_readout(screen);
    return screen.cells[cell_index(screen, col, row)];
}

std::string row_text(const Screen& screen, int row) {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col) {
        text.push_back(static_cast<char>(cell_at(screen, col, row).ch));
    }
    // A row of blanks finds no last character and gives an empty string.
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

const Cell* row_cells(const Screen& screen, int row) {
    return &cell_at(screen, 1, row);
}

bool draw_readout(Screen& screen, int col, int row, std::int64_t value, std::string_view tail) {
    PendingReadout& pending = screen.readout;
    // Drawn again as it stands, with nothing in between: only the cursor and
    // the intensity move. The value seldom changes from one drawing to the
    // next, and its text is made only when a cell is looked at.
    if (pending.pending && pending.value == value && pending.row == row && pending.col == col &&
        pending.tail.data() == tail.data() && pending.tail.size() == tail.size()) {
        screen.highlight = false;
        screen.highlight_off_seen = true;
        screen.col = col + pending.width;
        screen.row = row;
        return true;
    }
    const int number_width = pending.number_width != 0 && pending.value == value
                                 ? pending.number_width
                                 : decimal_width(value);
    const int width = number_width + static_cast<int>(tail.size());
    if (col < 1 || row < 1 || row > screen.rows || col + width > kScreenColumns) {
        return false;
    }
    // A drawing that covers less than the pending one leaves some of its
    // cells as they are: those are written now.
    if (pending.pending && (pending.row != row || pending.col != col || pending.width > width)) {
        settle_readout(screen);
    }
    pending = {.pending = true,
               .col = col,
               .row = row,
               .width = width,
               .value = value,
               .number_width = number_width,
               .tail = tail};
    screen.highlight = false;
    screen.highlight_off_seen = true;
    screen.col = col + width;
    screen.row = row;
    return true;
}

void settle_readout(const Screen& screen) {
    PendingReadout& pending = screen.readout;
    if (!pending.pending) {
        return;
    }
    pending.pending = false;
    char digits[24];
    const std::to_chars_result number =
        std::to_chars(digits, digits + sizeof digits, pending.value);
    Cell* cell = &screen.cells[cell_index(screen, pending.col, pending.row)];
    for (const char* ch = digits; ch != number.ptr; ++ch) {
        *cell++ = Cell{static_cast<unsigned char>(*ch), Attr::high};
    }
    for (const char ch : pending.tail) {
        *cell++ = Cell{static_cast<unsigned char>(ch), Attr::normal};
    }
}

bool move_cursor(Screen& screen, int col, int row) {
    if (col < 1 || col > kScreenColumns || row < 1 || row > screen.rows) {
        return false;
    }
    screen.col = col;
    screen.row = row;
    return true;
}

void clear_cells(Screen& screen) {
    screen.readout.pending = false;  // every cell is blanked
    std::fill(screen.cells.begin(), screen.cells.end(), Cell{' ', current_attr(screen)});
    screen.col = 1;
    screen.row = 1;
}

void next_row(Screen& screen) {
    screen.col = 1;
    if (screen.row < screen.rows) {
        ++screen.row;
        return;
    }
    settle_readout(screen);
    ++screen.scrolled;
    // The top row, blanked, becomes the bottom one.
    Cell* bottom = &screen.cells[cell_index(screen, 1, 1)];
    std::fill(bottom, bottom + kScreenColumns, Cell{' ', current_attr(screen)});
    screen.top = screen.top + 1 == screen.rows ? 0 : screen.top + 1;
}

}  // namespace polyfold
