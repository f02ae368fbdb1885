#include "console/transcript_renderer.h"

#include <algorithm>
#include <cstddef>

#include "base/cp437.h"

namespace polyfold {

namespace {

void put(TranscriptRenderer& r, std::string& out, unsigned char ch) {
    append_glyph_utf8(out, ch);
    if (++r.col > kScreenColumns) {
        out += '\n';
        r.col = 1;
    }
}

void put_text(TranscriptRenderer& r, std::string& out, const std::string& text) {
    for (const char ch : text) {
        put(r, out, static_cast<unsigned char>(ch));
    }
}

// Printable ASCII is its own glyph: such text goes into the transcript as
// it stands.
bool is_plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](const char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte >= 0x20 && byte < 0x7F;
    });
}

void end_line(TranscriptRenderer& r, std::string& out) {
    out += '\n';
    r.col = 1;
}

}  // namespace

void render_goto(TranscriptRenderer& r, std::string& out, int col, int row, bool quiet) {
    // Forward on the transcript's line the gap is padded; any other move
    // leaves no trace.
    if (!quiet && row == r.row && col > r.col) {
        while (r.col < col) {
            put(r, out, ' ');
        }
    }
}

void render_cell(TranscriptRenderer& r, std::string& out, const Cell& cell, bool quiet) {
    if (!quiet) {
        put(r, out, cell.ch);
    }
}

void render_cells(TranscriptRenderer& r, std::string& out, std::string_view text, bool quiet) {
    if (quiet) {
        return;
    }
    // Taken up to each end of a transcript line at once; what put does
    // character by character.
    while (!text.empty()) {
        const std::size_t room =
            r.col < kScreenColumns ? static_cast<std::size_t>(kScreenColumns + 1 - r.col) : 1;
        const std::string_view piece = text.substr(0, std::min(room, text.size()));
        if (is_plain_ascii(piece)) {
            out.append(piece);
            r.col += static_cast<int>(piece.size());
            if (r.col > kScreenColumns) {
                end_line(r, out);
            }
        } else {
            for (const char ch : piece) {
                put(r, out, static_cast<unsigned char>(ch));
            }
        }
        text.remove_prefix(piece.size());
    }
}

void render_line_end(TranscriptRenderer& r, std::string& out, int row, bool quiet) {
    // The transcript follows the screen's rows: a line end that only brings
    // the cursor back down from the gauge to the transcript's line adds none.
    if (!quiet && row >= r.row) {
        end_line(r, out);
    }
}

void render_settle(TranscriptRenderer& r, int row, bool quiet) {
    if (!quiet) {
        r.row = row;
    }
}

void render_flush(TranscriptRenderer& r, std::string& out, const Screen&, bool resumed) {
    if (resumed && r.live_line != nullptr) {
        // The shell has written its lines meanwhile, and the cursor stands at
        // the start of a row: the line being typed is shown there again, so
        // that its editing goes on where it can be seen.
        r.col = 1;
        put_text(r, out, *r.live_line);
    }
}

void render_below_output(TranscriptRenderer& r, std::string& out, const Screen&) {
    if (r.col != 1) {
        end_line(r, out);
    }
}

void render_typing(TranscriptRenderer& r, const std::string* line) {
    r.live_line = r.live_typing ? line : nullptr;
}

void render_typed(TranscriptRenderer& r, std::string& out, unsigned char ch) {
    if (r.live_typing) {
        put(r, out, ch);
    }
}

// A backspace takes the character back while it stands on the cursor's row
// and not in the terminal's last column (where the cursor waits to wrap, and
// a backspace would miss it). Anywhere else no way back is sure without a
// control sequence, so what is left of the line is shown afresh, from the
// start of a row.
void render_rubbed_out(TranscriptRenderer& r, std::string& out, const std::string& held) {
    if (!r.live_typing) {
        return;
    }
    const int on_line = r.col - 1;  // characters on this transcript line
    const int width = r.terminal_columns > 0 ? r.terminal_columns : kScreenColumns;
    if (on_line >= 1 && (on_line - 1) % width + 1 != width) {
        out += "\b \b";
        --r.col;
        return;
    }
    if (on_line > 0) {
        end_line(r, out);
    }
    put_text(r, out, held);
}

void render_typed_line(TranscriptRenderer& r, std::string& out, const std::string& held,
                       bool quiet) {
    // Unless its typing showed as it happened, the transcript shows the
    // finished line once, not its editing.
    if (!quiet && !r.live_typing) {
        put_text(r, out, held);
    }
}

}  // namespace polyfold
