// The lines of a Tri-mesh object's header, as the passes over the scene
// that look for headers read them, in two readings that one pass feeds line
// by line. Strictly, a header line holds "Named object: ", and the line after
// it is its Tri-mesh line whatever it holds. Leniently, the marks may be
// written in any case, empty lines may come between the two lines, and a
// candidate that is a header line itself is the next header. Used inside
// asc/ only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "asc/lenient_finding.h"
#include "asc/text_file.h"

namespace polyfold {

inline constexpr std::string_view kHeaderMark = "Named object: ";
inline constexpr std::string_view kTriMeshMark = "Tri-mesh";

// The lines that either reading may take as header lines hold the j of
// "object" in one case or the other, within reach of the whole mark; a
// scene's other lines hardly ever do (its capital N would stop at lines such
// as "Smoothing:" in the lenient reading's other case).
LineStops header_stops();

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

inline bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The counts declared on a Tri-mesh line: behind its first colon, and behind
// the next colon after the vertex count's digits, each behind any blanks;
// whole digit runs (0 when a colon or the digits are missing).
struct DeclaredCounts {
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
};
DeclaredCounts declared_counts(std::string_view tri_mesh_line);

// The strict reading, fed every line that could matter to it in file order.
struct StrictReading {
    bool awaits_candidate = false;  // the next line is a header line's candidate
    // While it waits: that header line lies in front of the part of the
    // file being read, whose reader finds its object.
    bool header_in_front = false;
    std::string name;  // the header line's name
};

// Takes the next line; true when it is the Tri-mesh line of the object that
// reading.name names.
inline bool read_strictly(StrictReading& reading, std::string_view line) {
    if (reading.awaits_candidate) {
        const bool in_front = reading.header_in_front;
        reading.awaits_candidate = false;
        reading.header_in_front = false;
        return !in_front && line.find(kTriMeshMark) != std::string_view::npos;
    }
    const std::size_t at = line.find(kHeaderMark);
    if (at != std::string_view::npos) {
        reading.awaits_candidate = true;
        reading.header_in_front = false;
        reading.name.assign(header_name(line, at));
    }
    return false;
}

// The lenient reading, fed the same lines.
struct LenientReading {
    bool awaits_candidate = false;  // a header line waits for its next line that is not blank
    bool header_in_front = false;   // as in StrictReading
    bool apart = false;             // blank lines came between
    std::string name;
    std::string spelled_otherwise;  // a mark of this header written in another case
};

enum class LenientStep {
    nothing,
    header,  // the line is a header line (perhaps the waiting one's candidate)
    object,  // the line is the Tri-mesh line of the object that reading.name names
};

LenientStep read_leniently(LenientReading& reading, std::string_view line);

// Adds an object of the lenient reading to `finding`; `behind_header`: its
// header line was the strict reading's candidate.
void count_lenient_object(LenientFinding& finding, const LenientReading& reading,
                          bool behind_header);

// Adds what a later part of the file found to what the parts in front found.
void add_finding(LenientFinding& finding, const LenientFinding& later);

}  // namespace polyfold
