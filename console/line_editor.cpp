#include "console/line_editor.h"

#include <cstddef>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/keys.h"

namespace polyfold {

namespace {

// Erases the last echoed character from the screen; `held` is what is left
// of the line.
template <typename Renderer>
void rub_out(Console& c, Renderer& r, const std::string& held) {
    Screen& s = c.screen;
    const int col = s.col == 1 ? kScreenColumns : s.col - 1;
    const int row = s.col == 1 ? s.row - 1 : s.row;
    goto_xy(c, col, row);
    write_char(c, ' ');
    goto_xy(c, col, row);
    render_rubbed_out(r, c.pending, held);
}

template <typename Renderer>
std::string read_line_with(Console& c, Renderer& r) {
    std::string held;
    struct Typing {  // the renderer knows the line only while it is read
        Renderer& r;
        ~Typing() { render_typing(r, nullptr); }
    } const typing{r};
    render_typing(r, &held);
    for (;;) {
        const int key = next_key(c, c.input.is_terminal && !c.input.lines_by_terminal);
        if (key == kEndOfInput || key == 13 || key == 10) {
            break;
        }
        ++c.flow.quiet;  // the editing is kept out of the transcript
        if (key == 0) {
            next_key(c, false);  // the scan code of a key without a character: no editing key
        } else if (key == 8 || key == 127) {
            if (!held.empty()) {
                held.pop_back();
                rub_out(c, r, held);
            }
        } else if (key == 27) {
            while (!held.empty()) {
                held.pop_back();
                rub_out(c, r, held);
            }
        } else if (key >= 32 && held.size() < static_cast<std::size_t>(kLineLimit)) {
            held.push_back(static_cast<char>(key));
            write_char(c, static_cast<unsigned char>(key));
            render_typed(r, c.pending, static_cast<unsigned char>(key));
        }
        --c.flow.quiet;
    }
    render_typing(r, nullptr);  // the line end below may flush; the line is no longer typed
    render_typed_line(r, c.pending, held, quiet(c));
    line_end(c);
    return held;
}

}  // namespace

std::string read_line(Console& c) {
    return with_renderer(c, [&](auto& r) { return read_line_with(c, r); });
}

}  // namespace polyfold
