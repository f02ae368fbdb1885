// The screen model: an 80-column grid of cells with a cursor and the
// intensity flag, as the program sees its screen. It is the truth the
// renderers follow; it does no I/O. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold {

inline constexpr int kScreenColumns = 80;
inline constexpr int kDefaultScreenRows = 25;

// The attribute a cell was written in. Text written before the first
// highlight_off keeps the terminal's own starting attribute.
enum class Attr : std::uint8_t { start, normal, high };

struct Cell {
    unsigned char ch = ' ';  // a CP437 byte
    Attr attr = Attr::start;
    bool operator==(const Cell&) const = default;
};

// A read-out drawn far more often than anyone looks at it: a number in high
// intensity and a text in normal intensity behind it, at a fixed place of
// one row. Only its latest drawing is kept until a cell is read or written;
// an earlier one that reached further has been written into the cells.
struct PendingReadout {
    bool pending = false;
    int col = 1;
    int row = 1;
    int width = 0;  // the number's characters and the text's
    std::int64_t value = 0;
    int number_width = 0;   // the characters of `value`; 0 before the first drawing
    std::string_view tail;  // a text that outlives the screen
};

// The cells are brought up to date with a pending read-out by every
// function here that reads or writes them, const or not; code outside
// screen.cpp reaches them only through these functions.
struct Screen {
    int rows = kDefaultScreenRows;
    // rows * kScreenColumns, row by row: row 1 is the stored row `top`, and
    // the rows below follow it round to the start, so that the rows move up
    // without moving the cells.
    mutable std::vector<Cell> cells;
    int top = 0;
    mutable PendingReadout readout;
    int col = 1;
    int row = 1;
    bool highlight = false;  // the intensity flag
    bool highlight_off_seen = false;
    std::int64_t scrolled = 0;  // how often the rows have moved up
};

// A blank screen of `rows` rows in the starting attribute, the cursor at
// the top left.
void reset_screen(Screen& screen, int rows);

// The attribute that text written now gets.
Attr current_attr(const Screen& screen);

const Cell& cell_at(const Screen& screen, int col, int row);
Cell& cell_at(Screen& screen, int col, int row);
std::string row_text(const Screen& screen, int row);   // trailing blanks removed
const Cell* row_cells(const Screen& screen, int row);  // its kScreenColumns cells

// Writes `value` in high intensity at (col, row), then `tail` in normal
// intensity, as highlight_on, the number, highlight_off and the text would,
// and leaves the cursor behind the text; the cells follow when they are
// next read or written. Returns false, changing nothing, when the place is
// outside the screen or the text would reach column 80 (and wrap): such a
// read-out is written the ordinary way.
bool draw_readout(Screen& screen, int col, int row, std::int64_t value, std::string_view tail);

// Writes a pending read-out into the cells.
void settle_readout(const Screen& screen);

// The cursor to (col, row); a position outside the screen leaves it where
// it is and returns false.
bool move_cursor(Screen& screen, int col, int row);

// Every cell blank in the current attribute; the cursor to the top left.
void clear_cells(Screen& screen);

// The cursor to column 1 of the next row. On the last row the rows move up
// by one and the new bottom row is blank in the current attribute.
void next_row(Screen& screen);

// True when a line end now would move the rows up.
inline bool on_last_row(const Screen& screen) {
    return screen.row == screen.rows;
}

}  // namespace polyfold
