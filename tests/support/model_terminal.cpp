/*
 * Takes the bytes one item at a time, a control sequence, CR, LF or glyph, and applies each to the
 * terminal's grid, cursor, attribute and pending wrap. The first fault is stored in the terminal
 * and ends this and later replays. All state between calls lives in the terminal, but an item cut
 * off at the end of one call is a fault, not continued in the next. The comparison reads the grid
 * that the replays left and sets it against the console's screen and then the renderer's cursor.
 */
#include "tests/support/model_terminal.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "base/cp437.h"

namespace polyfold::support {

namespace {

// The CP437 byte of each glyph's UTF-8 form.
const std::map<std::string, unsigned char, std::less<>>& glyph_bytes() {
    // Built once, on the first call. Should two bytes give the same UTF-8 form, the higher one
    // stays. The transparent std::less<> lets find() take a string_view without building a string.
    static const std::map<std::string, unsigned char, std::less<>> glyphs = [] {
        std::map<std::string, unsigned char, std::less<>> made;
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            append_glyph_utf8(utf8, static_cast<unsigned char>(b));
            made[utf8] = static_cast<unsigned char>(b);
        }
        return made;
    }();
    return glyphs;
}

// Moves down only: the column and the pending wrap are left to the caller.
void line_feed(ModelTerminal& t) {
    if (t.row < t.rows) {
        ++t.row;
        return;
    }
    // On the last row the screen scrolls instead. With 25 rows, the first 80 of 2000 cells go and
    // the resize adds 80 blanks in Attr::start at the end, while the cursor's row stays 25.
    t.cells.erase(t.cells.begin(), t.cells.begin() + kScreenColumns);
    t.cells.resize(static_cast<std::size_t>(t.rows) * kScreenColumns);
}

// One control sequence, ESC [ `params` `final_byte`; the fault it is, if any.
std::string control_sequence(ModelTerminal& t, std::string_view params, char final_byte) {
    // The leading 0 makes an empty list read as one number, 0, and each ';' opens another: "12;5"
    // gives {12, 5} and ";5" gives {0, 5}.
    std::vector<int> numbers{0};
    for (const char ch : params) {
        if (ch == ';') {
            numbers.push_back(0);
        } else {
            numbers.back() = numbers.back() * 10 + (ch - '0');
        }
    }
    switch (final_byte) {
        case 'H': {
            // A number left out or 0 means 1, so a bare ESC [ H goes to the top left corner.
            const int row = numbers[0] == 0 ? 1 : numbers[0];
            const int col = numbers.size() < 2 || numbers[1] == 0 ? 1 : numbers[1];
            if (numbers.size() > 2) {
                return "a cursor position of more than two numbers";
            }
            if (row > t.rows || col > kScreenColumns) {
                return "a cursor position outside the screen";
            }
            // Placing the cursor drops a pending wrap; otherwise the next glyph would land on the
            // following row instead of here.
            t.row = row;
            t.col = col;
            t.wrap_pending = false;
            return "";
        }
        case 'J':
            // A number left out reads as 0, so a bare ESC [ J is a fault too.
            if (numbers.size() != 1 || numbers[0] != 2) {
                return "an erase other than the whole screen";
            }
            // The blanks get Attr::start whatever attribute is current; the cursor and the current
            // attribute stay as they are.
            t.cells.assign(t.cells.size(), ModelTerminal::Shown{});
            return "";
        case 'm':
            // The numbers take effect from left to right, so "0;1" ends as Attr::high, and an
            // empty list resets to Attr::start.
            for (const int n : numbers) {
                if (n == 0) {
                    t.attr = Attr::start;
                } else if (n == 1) {
                    t.attr = Attr::high;
                } else if (n == 22) {
                    t.attr = Attr::normal;
                } else {
                    return "an attribute other than the intensities";
                }
            }
            return "";
        default:
            return std::string("a control sequence ending in '") + final_byte + "'";
    }
}

// The fault that the bytes from `i` on start with, and where the next thing
// begins; "" when they start with something the renderer sends.
std::string replay_one(ModelTerminal& t, std::string_view bytes, std::size_t& i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            return "an escape that starts no control sequence";
        }
        // The first byte that is neither digit nor ';' counts as the final byte, so
        // control_sequence gets only those in `params`. For ESC [ 2 J, `params` is "2" and `i`
        // ends up behind the J.
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        if (end >= bytes.size()) {
            return "a control sequence cut short";
        }
        const std::string_view params = bytes.substr(i + 2, end - i - 2);
        const char final_byte = bytes[end];
        i = end + 1;
        return control_sequence(t, params, final_byte);
    }
    if (b == '\r') {
        t.col = 1;
        t.wrap_pending = false;
        ++i;
        return "";
    }
    if (b == '\n') {
        // The column stays, so the start of the next row takes CR as well as LF.
        line_feed(t);
        t.wrap_pending = false;
        ++i;
        return "";
    }
    if (b < 0x20 || b == 0x7f) {
        return "the control byte " + std::to_string(b);
    }
    // substr stops at the end of `bytes`, so a glyph cut short is looked up as a fragment and
    // reported as no glyph.
    const std::size_t length = b < 0x80 ? 1 : static_cast<std::size_t>(utf8_lead(b).follow) + 1;
    const auto& glyphs = glyph_bytes();
    const auto glyph = glyphs.find(bytes.substr(i, length));
    if (glyph == glyphs.end()) {
        return "bytes that are no CP437 glyph";
    }
    // The wrap held back by a glyph in the last column happens now, before this one is stored. In
    // the bottom right corner this means that the screen scrolls only when another glyph follows.
    if (t.wrap_pending) {
        t.col = 1;
        line_feed(t);
        t.wrap_pending = false;
    }
    t.at(t.col, t.row) = {glyph->second, t.attr};
    // The column never passes 80, which keeps at() inside the grid; the flag alone tells that the
    // row is full.
    if (t.col == kScreenColumns) {
        t.wrap_pending = true;
    } else {
        ++t.col;
    }
    i += length;
    return "";
}

const char* attr_name(Attr attr) {
    switch (attr) {
        case Attr::start:
            return "start";
        case Attr::normal:
            return "normal";
        case Attr::high:
            return "high";
    }
    return "?";
}

}  // namespace

ModelTerminal::ModelTerminal(int rows_)
    : rows(rows_), cells(static_cast<std::size_t>(rows_) * kScreenColumns) {}

// Columns and rows count from 1 and are not checked: column 1 of row 1 is cell 0, column 80 of row
// 2 is cell 159.
ModelTerminal::Shown& ModelTerminal::at(int col, int row) {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))];
}

const ModelTerminal::Shown& ModelTerminal::at(int col, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))];
}

void replay(ModelTerminal& terminal, std::string_view bytes) {
    // There is no step in the loop header because replay_one moves `i` past each item it accepts.
    for (std::size_t i = 0; i < bytes.size() && terminal.fault.empty();) {
        // Kept because a faulty control sequence has already moved `i` past itself when its fault
        // comes back.
        const std::size_t start = i;
        const std::string fault = replay_one(terminal, bytes, i);
        if (!fault.empty()) {
            terminal.fault = fault + " at byte " + std::to_string(start) + " of a replay";
        }
    }
}

std::string terminal_difference(const ModelTerminal& terminal, const Console& console) {
    if (!terminal.fault.empty()) {
        return terminal.fault;
    }
    const Screen& screen = console.screen;
    // Must come before the cell loop, which runs over the screen's rows and would index outside a
    // smaller terminal's cells.
    if (terminal.rows != screen.rows) {
        return "a terminal of " + std::to_string(terminal.rows) + " rows for a screen of " +
               std::to_string(screen.rows);
    }
    for (int row = 1; row <= screen.rows; ++row) {
        for (int col = 1; col <= kScreenColumns; ++col) {
            const Cell& want = cell_at(screen, col, row);
            const ModelTerminal::Shown& got = terminal.at(col, row);
            if (got.ch != want.ch || (want.ch != ' ' && got.attr != want.attr)) {
                return "column " + std::to_string(col) + ", row " + std::to_string(row) +
                       " shows byte " + std::to_string(got.ch) + " in " + attr_name(got.attr) +
                       ", the screen holds byte " + std::to_string(want.ch) + " in " +
                       attr_name(want.attr);
            }
        }
    }
    // The renderer's idea of the real cursor (row 0: it has none; column 81:
    // the wrap is pending).
    if (const auto* r = std::get_if<TerminalRenderer>(&console.renderer);
        r != nullptr && r->row != 0) {
        // Column 81 tells a cursor waiting to wrap from one merely placed in column 80; `col` is
        // 80 in both cases.
        const int col = terminal.wrap_pending ? kScreenColumns + 1 : terminal.col;
        if (r->row != terminal.row || r->col != col) {
            return "the renderer takes the cursor for column " + std::to_string(r->col) + ", row " +
                   std::to_string(r->row) + "; it is at column " + std::to_string(col) + ", row " +
                   std::to_string(terminal.row);
        }
    }
    return "";
}

}  // namespace polyfold::support
