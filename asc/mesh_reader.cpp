#include "asc/mesh_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asc/decimal_product.h"
#include "asc/line_fields.h"
#include "asc/scene_identity.h"
#include "asc/text_file.h"

namespace polyfold {

namespace {

// A line seen through its colons: every pair ("X:", "A:") and every end
// marker ends with one, so finding the colons once is all the searching a
// line needs.
struct PairLine {
    std::string_view text;
    std::uint8_t colons[kMaxLineLength];
    std::size_t count = 0;
};

void take_line(PairLine& line, std::string_view text) {
    line.text = text;
    line.count = positions_of(text, ':', line.colons);
}

// "Vertex " or "Face " and the declared count minus 1, widened to 32 bits
// first, so that a count of 0 names -1.
std::string end_marker(std::string_view word, std::uint16_t count) {
    std::string marker(word);
    marker += std::to_string(static_cast<std::int32_t>(count) - 1);
    marker += ':';
    return marker;
}

// Where the reading of a line's pairs stands: the character position, and
// the first of the line's colons that may still end a pair behind it (the
// colons before it lie at or before the last pair found).
struct PairCursor {
    std::size_t pos = 0;
    std::size_t colon = 0;
};

// Finds the pair `letter` ":" whose colon lies at the cursor's position or
// behind it (its letter may stand at pos - 1) and moves the cursor behind the
// colon and the blanks that follow. False, with the cursor unchanged, when
// the line holds no such pair.
bool find_pair(const PairLine& line, char letter, PairCursor& at) {
    const std::size_t from = at.pos == 0 ? 0 : at.pos - 1;
    for (std::size_t k = at.colon; k < line.count; ++k) {
        const std::size_t colon = line.colons[k];
        if (colon > from && line.text[colon - 1] == letter) {
            at.colon = k + 1;
            at.pos = colon + 1;
            skip_blanks(line.text, at.pos);
            return true;
        }
    }
    return false;
}

// One coordinate behind its pair: an optional "-", the digit run, divided by
// scale (32-bit, truncating toward zero). 0 when the pair is missing. With
// a multiplier (not 0), the number with its fraction is multiplied first;
// `too_large` is set when that product is beyond 32 bits.
std::int32_t read_coordinate(const PairLine& line, char letter, PairCursor& at, std::int32_t scale,
                             std::int32_t multiply, bool& too_large) {
    if (!find_pair(line, letter, at)) {
        return 0;
    }
    std::size_t& pos = at.pos;
    bool negative = false;
    if (pos < line.text.size() && line.text[pos] == '-') {
        negative = true;
        ++pos;
    }
    if (multiply != 0) {
        const std::optional<std::int64_t> product = multiplied_number(line.text, pos, multiply);
        if (!product.has_value()) {
            too_large = true;
            return 0;
        }
        return static_cast<std::int32_t>((negative ? -*product : *product) / scale);
    }
    std::int32_t value = digit_run(line.text, pos);  // 0 to 2^31 - 1: negating cannot overflow
    if (negative) {
        value = -value;
    }
    return value / scale;
}

// One face index behind its pair: the digit run, no sign, no division.
std::int32_t read_index(const PairLine& line, char letter, PairCursor& at) {
    if (!find_pair(line, letter, at)) {
        return 0;
    }
    return digit_run(line.text, at.pos);
}

// A list of the object, its vertices or its faces: the letters of the three
// pairs of its lines, and the end marker (a word, a number and a colon).
struct List {
    char letters[3];
    std::string_view marker;
};

// What one pass over a line's colons tells about it.
struct Seen {
    unsigned pairs = 0;   // bit i: the line holds a pair of letters[i], anywhere
    bool marker = false;  // the line holds the end marker, anywhere
};

Seen examine(const PairLine& line, const List& list) {
    const std::size_t size = list.marker.size();
    const std::string_view word_and_digits = list.marker.substr(0, size - 2);
    Seen seen;
    for (std::size_t k = 0; k < line.count; ++k) {
        const std::size_t colon = line.colons[k];
        if (colon == 0) {
            continue;
        }
        const char before = line.text[colon - 1];
        seen.pairs |= static_cast<unsigned>(before == list.letters[0]) |
                      static_cast<unsigned>(before == list.letters[1]) << 1 |
                      static_cast<unsigned>(before == list.letters[2]) << 2;
        // Most colons follow a letter, not the marker's last digit.
        if (before == list.marker[size - 2] && colon + 1 >= size &&
            line.text.substr(colon + 1 - size, size - 2) == word_and_digits) {
            seen.marker = true;
        }
    }
    return seen;
}

// Reads lines up to the one that holds the list's marker, handing every line
// that holds the list's three pairs to `take` before the marker test, so
// that a marker line is taken too. False when the file ends before the
// marker.
template <typename Take>
bool read_list(TextFile& file, const List& list, PairLine& line, Take take) {
    while (!end_of_text(file)) {
        take_line(line, read_text_line(file));
        const Seen seen = examine(line, list);
        if (seen.pairs == 7) {
            take(line);
        }
        if (seen.marker) {
            return true;
        }
    }
    return false;
}

// The vertex lines of a list, each position handed to `take` in order,
// until the marker line; false when the file ends first. After a product
// beyond 32 bits `too_large` is set and the lines that follow are only
// passed over.
template <typename Take>
bool read_vertices(TextFile& file, const List& vertices, PairLine& line, std::int32_t scale,
                   std::int32_t multiply, bool& too_large, Take take) {
    return read_list(file, vertices, line, [&](const PairLine& l) {
        if (too_large) {
            return;
        }
        PairCursor at;
        const std::int32_t x = read_coordinate(l, 'X', at, scale, multiply, too_large);
        const std::int32_t y = read_coordinate(l, 'Y', at, scale, multiply, too_large);
        const std::int32_t z = read_coordinate(l, 'Z', at, scale, multiply, too_large);
        if (!too_large) {
            take(x, y, z);
        }
    });
}

// Settings never hold scale 0 (it takes the default 1); a direct caller
// that passes it gets undivided values instead of a division by zero.
std::int32_t divisor(const ConversionSettings& settings) {
    return settings.scale == 0 ? 1 : settings.scale;
}

// Goes to the entry's Tri-mesh line by its byte offset and past it and the
// line after it, which is never examined.
void skip_to_vertex_lines(TextFile& file, const ObjectEntry& entry) {
    seek_text_file(file, entry.line_offset);
    read_text_line(file);  // the Tri-mesh line
    read_text_line(file);  // the line after it, never examined
}

}  // namespace

MeshReadResult read_entry_mesh(ObjectDirectory& dir, ObjectEntry& chosen,
                               const ConversionSettings& settings) {
    ObjectEntry* const entry = &chosen;
    const std::int32_t scale = divisor(settings);
    const std::int32_t multiply = settings.multiply;
    const std::string vertex_marker = end_marker("Vertex ", entry->VertexCount);
    const std::string face_marker = end_marker("Face ", entry->FaceCount);

    TextFile file;
    reopen_text_file(file, settings.input_path);
    CloseOnUnwind guard{file};
    if (!still_scanned_file(file, dir)) {
        return MeshReadResult::scene_changed;
    }
    skip_to_vertex_lines(file, *entry);

    PairLine line;
    const List vertices{{'X', 'Y', 'Z'}, vertex_marker};
    const List faces{{'A', 'B', 'C'}, face_marker};
    bool too_large = false;
    // Nothing but the records' redraws reaches the screen while the lines are read.
    RedrawRun redraws;
    const bool vertices_done = read_vertices(file, vertices, line, scale, multiply, too_large,
                                             [&](std::int32_t x, std::int32_t y, std::int32_t z) {
                                                 append_vertex(dir, *entry, x, y, z, &redraws);
                                             });
    if (too_large) {
        close_text_file(file);
        return MeshReadResult::coordinate_too_large;
    }
    const bool faces_done = vertices_done && read_list(file, faces, line, [&](const PairLine& l) {
                                PairCursor at;
                                const std::int32_t a = read_index(l, 'A', at);
                                const std::int32_t b = read_index(l, 'B', at);
                                const std::int32_t c = read_index(l, 'C', at);
                                append_face(dir, *entry, a, b, c, &redraws);
                            });
    const bool unchanged = still_scanned_file(file, dir);
    close_text_file(file);
    if (!unchanged) {
        return MeshReadResult::scene_changed;
    }
    if (!vertices_done) {
        return MeshReadResult::vertices_cut_short;
    }
    return faces_done ? MeshReadResult::complete : MeshReadResult::faces_cut_short;
}

std::optional<std::vector<Vec3>> read_positions_at(const ObjectDirectory& dir,
                                                   const ObjectEntry& entry,
                                                   const ConversionSettings& settings,
                                                   std::int32_t multiply) {
    TextFile file;
    reopen_text_file(file, settings.input_path);
    CloseOnUnwind guard{file};
    if (!opened_scanned_file(file, dir)) {
        return std::nullopt;
    }
    skip_to_vertex_lines(file, entry);
    PairLine line;
    const std::string marker = end_marker("Vertex ", entry.VertexCount);
    const List vertices{{'X', 'Y', 'Z'}, marker};
    bool too_large = false;
    std::vector<Vec3> positions;
    read_vertices(file, vertices, line, divisor(settings), multiply, too_large,
                  [&](std::int32_t x, std::int32_t y, std::int32_t z) {
                      positions.push_back({x, y, z});
                  });
    const bool unchanged = is_scanned_file(file, dir);
    close_text_file(file);
    if (too_large || !unchanged) {
        return std::nullopt;
    }
    return positions;
}

}  // namespace polyfold
