// The lines of a Tri-mesh object's header, as every pass over the scene that
// looks for headers reads them: a header line holds "Named object: ", and
// the line after it is taken as its Tri-mesh line whatever it holds.
// Leniently, the marks may be written in any case and empty lines may come
// between the two lines. Used inside asc/ only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "asc/text_file.h"

namespace polyfold {

inline constexpr std::string_view kHeaderMark = "Named object: ";
inline constexpr std::string_view kTriMeshMark = "Tri-mesh";

// The name of a header line whose "Named object: " starts at `at` (0-based):
// from the character behind the opening double quote up to the next double
// quote, or to the end of the line when none follows.
inline std::string_view header_name(std::string_view header, std::size_t at) {
    const std::size_t start = at + kHeaderMark.size() + 1;
    if (start >= header.size()) {
        return {};
    }
    const std::string_view rest = header.substr(start);
    return rest.substr(0, rest.find('"'));
}

// Where `mark` occurs in `line`, written in any letter case.
std::size_t find_in_any_case(std::string_view line, std::string_view mark);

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

inline bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// What a header line leads to.
struct FollowedHeader {
    std::string_view
        candidate;  // its Tri-mesh line, or what stands there (valid until the next read)
    std::uint64_t offset = 0;        // where that line starts
    std::uint64_t lines = 0;         // the lines read for it
    std::uint64_t lines_before = 0;  // of those, the ones that start in front of a given limit
    bool tri_mesh = false;           // the candidate holds "Tri-mesh": the header is an object's
    std::size_t chain_at =
        std::string_view::npos;  // leniently, where the candidate holds a header mark
    bool apart = false;          // empty lines stand between the two lines
};

// A header's own text, kept before the next read ends the header line's view.
struct HeaderText {
    std::string name;
    std::string spelled_otherwise;  // a mark as written in another case, or empty
};

// Reads what follows the header line `header`, whose mark starts at `at`:
// takes its name, then reads the candidate Tri-mesh line (leniently, behind
// any empty lines) with no test for the end of the text, as the header scan
// always has.
template <bool lenient>
FollowedHeader follow_header(TextFile& file, std::string_view header, std::size_t at,
                             HeaderText& text, std::uint64_t limit = kNoLimit) {
    text.name.assign(header_name(header, at));
    text.spelled_otherwise.clear();
    const std::string_view mark = kHeaderMark.substr(0, kHeaderMark.size() - 1);
    if (lenient && header.substr(at, mark.size()) != mark) {
        text.spelled_otherwise = header.substr(at, mark.size());
    }

    FollowedHeader followed;
    const auto read_one = [&] {
        followed.offset = next_line_offset(file);
        followed.candidate = read_text_line(file);
        ++followed.lines;
        if (followed.offset < limit) {
            ++followed.lines_before;
        }
    };
    read_one();
    while (lenient && is_blank(followed.candidate) && !end_of_text(file)) {
        followed.apart = true;
        read_one();
    }
    const std::size_t mesh_at = find_mark<lenient>(followed.candidate, kTriMeshMark);
    if (mesh_at == std::string_view::npos) {
        if (lenient) {
            followed.chain_at = find_mark<true>(followed.candidate, kHeaderMark);
        }
        return followed;
    }
    followed.tri_mesh = true;
    const std::string_view written_mesh = followed.candidate.substr(mesh_at, kTriMeshMark.size());
    if (text.spelled_otherwise.empty() && written_mesh != kTriMeshMark) {
        text.spelled_otherwise = written_mesh;
    }
    return followed;
}

}  // namespace polyfold
