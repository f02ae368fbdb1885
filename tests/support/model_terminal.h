// A model terminal: the bytes the terminal renderer sends, replayed on an
// 80-column grid the way a terminal of the ANSI family takes them (a glyph
// in the last column leaves the wrap pending until the next glyph), for the
// console tests and the dialogue fuzz target, which hold what it shows to
// the console's screen model. It takes only what the renderer has reason to
// send: a cursor position on the screen, the erase of the whole screen, the
// intensities, CR, LF and the UTF-8 of CP437 glyphs; anything else is a
// fault. No test framework here: the fuzz build compiles this file too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace polyfold::support {

struct ModelTerminal {
    struct Shown {
        unsigned char ch = ' ';  // the CP437 byte of the glyph
        Attr attr = Attr::start;
    };
    int rows;
    std::vector<Shown> cells;  // rows * kScreenColumns, row-major
    int col = 1;
    int row = 1;
    bool wrap_pending = false;
    Attr attr = Attr::start;
    // The first thing that no renderer may send, and the byte where it
    // starts; empty while there is none. Nothing is replayed after it.
    std::string fault;

    explicit ModelTerminal(int rows);
    Shown& at(int col, int row);
    const Shown& at(int col, int row) const;
};

// Replays `bytes` on `terminal`, behind what it was given before.
void replay(ModelTerminal& terminal, std::string_view bytes);

// Where `terminal` differs from what `console` holds: a fault in what was
// replayed, a cell whose glyph differs or, unless it is a blank (which looks
// alike in every attribute), whose attribute differs, and, for a terminal
// renderer that knows where the real cursor is, another cursor position.
// Empty when the terminal shows the console's screen.
std::string terminal_difference(const ModelTerminal& terminal, const Console& console);

}  // namespace polyfold::support
