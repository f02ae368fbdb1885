#include "console/screen.h"

#include <algorithm>
#include <cstddef>

namespace polyfold {

namespace {

std::size_t cell_index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1));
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
    return screen.cells[cell_index(col, row)];
}

Cell& cell_at(Screen& screen, int col, int row) {
    return screen.cells[cell_index(col, row)];
}

std::string row_text(const Screen& screen, int row) {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col) {
        text.push_back(static_cast<char>(cell_at(screen, col, row).ch));
    }
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

const Cell* row_cells(const Screen& screen, int row) {
    return &cell_at(screen, 1, row);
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
    const auto width = static_cast<std::ptrdiff_t>(kScreenColumns);
    screen.cells.erase(screen.cells.begin(), screen.cells.begin() + width);
    screen.cells.resize(screen.cells.size() + static_cast<std::size_t>(kScreenColumns),
                        Cell{' ', current_attr(screen)});
}

}  // namespace polyfold
