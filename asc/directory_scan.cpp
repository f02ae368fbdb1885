#include "asc/directory_scan.h"

#include <cstdint>
#include <string_view>

#include "asc/scene_identity.h"

namespace polyfold {

namespace {

constexpr std::string_view kHeaderMark = "Named object: ";
constexpr std::string_view kTriMeshMark = "Tri-mesh";

// The name of a header line whose "Named object: " starts at `at` (0-based):
// from the character behind the opening double quote up to the next double
// quote, or to the end of the line when none follows.
std::string_view header_name(std::string_view header, std::size_t at) {
    const std::size_t start = at + kHeaderMark.size() + 1;
    if (start >= header.size()) {
        return {};
    }
    const std::string_view rest = header.substr(start);
    return rest.substr(0, rest.find('"'));
}

// The count behind the first colon at or behind `pos`, whole, 0 when there
// is none; `pos` moves behind its digits.
std::int32_t count_behind_colon(std::string_view line, std::size_t& pos) {
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        pos = line.size();
        return 0;
    }
    pos = colon + 1;
    skip_blanks(line, pos);
    return digit_run(line, pos);
}

// The low 16 bits of a count (a digit run is never negative).
std::uint16_t low_16_bits(std::int32_t count) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
}

}  // namespace

bool scan_directory(TextFile& file, ObjectDirectory& dir) {
    CloseOnUnwind guard{file};
    note_scanned_file(file, dir);
    // Line numbers are 32-bit signed; counted unsigned so that a file of 2^31
    // lines wraps rather than being undefined.
    std::uint32_t line_counter = 0;
    std::string remembered;
    std::string name;
    remembered.reserve(kMaxLineLength);
    name.reserve(kMaxLineLength);
    bool seen = false;
    // Lines without a possible header mark are only counted, not read.
    const LineStops header_stops = stops_for_mark(kHeaderMark, false);

    while (!end_of_text(file)) {
        line_counter += static_cast<std::uint32_t>(skip_lines_without(file, header_stops));
        if (end_of_text(file)) {
            break;
        }
        ++line_counter;
        const std::string_view header = read_text_line(file);
        const std::size_t at = header.find(kHeaderMark);
        if (at == std::string_view::npos) {
            continue;
        }
        // The header's view ends with the next read, so its name is kept now.
        name.assign(header_name(header, at));

        const std::uint64_t offset = next_line_offset(file);
        const std::string_view second = read_text_line(file);  // no end-of-file test
        ++line_counter;
        if (second.find(kTriMeshMark) == std::string_view::npos) {
            continue;
        }
        seen = true;
        if (name != remembered) {
            append_entry(dir, name, static_cast<std::int32_t>(line_counter), offset);
            remembered = name;
        }
    }
    still_scanned_file(file, dir);
    close_text_file(file);
    return seen;
}

void read_declared_counts(const std::string& file_name, ObjectDirectory& dir) {
    TextFile file;
    for (ObjectEntry* entry = dir.first; entry != nullptr; entry = entry->next) {
        reopen_text_file(file, file_name);
        CloseOnUnwind guard{file};
        if (!still_scanned_file(file, dir)) {
            return;
        }
        seek_text_file(file, entry->line_offset);
        const std::string_view line = read_text_line(file);
        if (!still_scanned_file(file, dir)) {
            return;
        }

        std::size_t pos = 0;
        entry->declared_vertices = count_behind_colon(line, pos);
        entry->declared_faces = count_behind_colon(line, pos);
        entry->VertexCount = low_16_bits(entry->declared_vertices);
        entry->FaceCount = low_16_bits(entry->declared_faces);
        close_text_file(file);
    }
}

}  // namespace polyfold
