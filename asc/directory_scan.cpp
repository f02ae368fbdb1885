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
        return false;
    }
    pos = colon + 1;
    skip_blanks(line, pos);
    return digit_run(line, pos);
}

// The low 16 bits of a count (a digit run is never negative).
std::uint16_t low_16_bits(std::int32_t count) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
}

// Where `mark` occurs in `line`, written in any letter case.
std::size_t find_in_any_case(std::string_view line, std::string_view mark) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    for (std::size_t at = 0; at + mark.size() <= line.size(); ++at) {
        std::size_t k = 0;
        while (k < mark.size() && lower(line[at + k]) == lower(mark[k])) {
            ++k;
        }
        if (k == mark.size()) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where `mark` occurs in `line`; with `any_case`, also written in other
// letter cases. The strict search stays the plain one: it runs on every line.
template <bool any_case>
std::size_t find_mark(std::string_view line, std::string_view mark) {
    if constexpr (any_case) {
        return find_in_any_case(line, mark);
    } else {
        return line.find(mark);
    }
}

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A Tri-mesh object's header as one pass finds it.
struct FoundHeader {
    std::string_view name;
    std::uint32_t line = 0;         // the Tri-mesh line's number
    std::uint64_t offset = 0;       // and where it starts
    bool apart = false;             // empty lines stand between the two lines
    std::string spelled_otherwise;  // a mark as written in another case, or empty
};

// One pass over the open file that hands every Tri-mesh object's header to
// `found`. A header is a line holding "Named object: "; the line after it
// is consumed as its candidate Tri-mesh line whatever it holds and is never
// a header itself. Leniently, the marks may be written in any case, empty
// lines may come between the two lines, and a candidate that is a header
// is taken as the next header, so that nothing the strict pass finds is
// lost by skipping an empty line.
template <bool lenient, typename Found>
void scan_headers(TextFile& file, Found found) {
    // Line numbers are 32-bit signed; counted unsigned so that a file of 2^31
    // lines wraps rather than being undefined.
    std::uint32_t line_counter = 0;
    std::string name;
    name.reserve(kMaxLineLength);
    FoundHeader header_found;
    // Lines without a possible header mark are only counted, not read.
    const LineStops header_stops = stops_for_mark(kHeaderMark, lenient);

    while (!end_of_text(file)) {
        line_counter += static_cast<std::uint32_t>(skip_lines_without(file, header_stops));
        if (end_of_text(file)) {
            break;
        }
        ++line_counter;
        std::string_view header = read_text_line(file);
        std::size_t at = find_mark<lenient>(header, kHeaderMark);
        while (at != std::string_view::npos) {
            // The header's view ends with the next read, so its name is kept now.
            name.assign(header_name(header, at));
            header_found.spelled_otherwise.clear();
            const std::string_view mark = kHeaderMark.substr(0, kHeaderMark.size() - 1);
            if (lenient && header.substr(at, mark.size()) != mark) {
                header_found.spelled_otherwise = header.substr(at, mark.size());
            }

            std::uint64_t offset = next_line_offset(file);
            std::string_view second = read_text_line(file);  // no end-of-file test
            ++line_counter;
            header_found.apart = false;
            while (lenient && is_blank(second) && !end_of_text(file)) {
                header_found.apart = true;
                offset = next_line_offset(file);
                second = read_text_line(file);
                ++line_counter;
            }
            const std::size_t mesh_at = find_mark<lenient>(second, kTriMeshMark);
            if (mesh_at == std::string_view::npos) {
                at = lenient ? find_mark<true>(second, kHeaderMark) : std::string_view::npos;
                header = second;
                continue;
            }
            const std::string_view written_mesh = second.substr(mesh_at, kTriMeshMark.size());
            if (header_found.spelled_otherwise.empty() && written_mesh != kTriMeshMark) {
                header_found.spelled_otherwise = written_mesh;
            }
            header_found.name = name;
            header_found.line = line_counter;
            header_found.offset = offset;
            found(header_found);
            break;
        }
    }
}

}  // namespace

bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient) {
    CloseOnUnwind guard{file};
    note_scanned_file(file, dir);
    std::string remembered;
    remembered.reserve(kMaxLineLength);
    bool seen = false;
    const auto take = [&](const FoundHeader& found) {
        seen = true;
        if (found.name != remembered) {
            append_entry(dir, found.name, static_cast<std::int32_t>(found.line), found.offset);
            remembered = found.name;
        }
    };
    // The strict pass runs on every scene: it gets its own copy of the loop.
    if (lenient) {
        scan_headers<true>(file, take);
    } else {
        scan_headers<false>(file, take);
    }
    still_scanned_file(file, dir);
    close_text_file(file);
    return seen;
}

LenientFinding find_lenient_objects(const std::string& file_name) {
    LenientFinding finding;
    TextFile file;
    reopen_text_file(file, file_name);
    CloseOnUnwind guard{file};
    scan_headers<true>(file, [&finding](const FoundHeader& found) {
        ++finding.objects;
        finding.apart = finding.apart || found.apart;
        if (finding.spelled_otherwise.empty()) {
            finding.spelled_otherwise = found.spelled_otherwise;
        }
    });
    close_text_file(file);
    return finding;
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
