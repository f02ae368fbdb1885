/*
 * Recognises header lines and Tri-mesh lines in any letter case and sums up what that reading
 * finds. The caller feeds lines in file order to one LenientReading, which carries the waiting
 * header's name and spelling from line to line. When a step reports an object, that state still
 * describes it, so it must be counted before the next line is fed. Findings of separate parts are
 * then merged, also in file order.
 */
#include "asc/header_lines.h"

#include "asc/line_fields.h"

namespace polyfold {

namespace {

// The count behind the first colon at or behind `pos`, 0 when there is
// none; `pos` moves behind its digits.
std::int32_t count_behind_colon(std::string_view line, std::size_t& pos) {
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        // With pos at the end, a search for a second count finds no colon either and gives 0 too.
        pos = line.size();
        return 0;
    }
    pos = colon + 1;
    skip_blanks(line, pos);
    return digit_run(line, pos);
}

// The mark as `line` writes it at `at`, when that differs from `mark`.
std::string_view written_otherwise(std::string_view line, std::size_t at, std::string_view mark) {
    const std::string_view written = line.substr(at, mark.size());
    return written == mark ? std::string_view{} : written;
}

}  // namespace

LineStops header_stops() {
    return stops_for_mark(kHeaderMark, true, kHeaderMark.find('j'));
}

std::size_t find_in_any_case(std::string_view line, std::string_view mark) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    // Adding on the left avoids the unsigned wrap that line.size() - mark.size() would have for a
    // line shorter than the mark.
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

DeclaredCounts declared_counts(std::string_view tri_mesh_line) {
    DeclaredCounts counts;
    std::size_t pos = 0;
    counts.vertices = count_behind_colon(tri_mesh_line, pos);
    counts.faces = count_behind_colon(tri_mesh_line, pos);
    return counts;
}

LenientStep read_leniently(LenientReading& reading, std::string_view line) {
    if (reading.awaits_candidate) {
        if (is_blank(line)) {
            // The reading goes on waiting, so any number of blank lines may follow the header
            // line.
            reading.apart = true;
            return LenientStep::nothing;
        }
        const bool in_front = reading.header_in_front;
        reading.awaits_candidate = false;
        reading.header_in_front = false;
        const std::size_t mesh_at = find_in_any_case(line, kTriMeshMark);
        if (mesh_at != std::string_view::npos) {
            // The line is used up but not reported, since the reader of the part in front reports
            // this object.
            if (in_front) {
                return LenientStep::nothing;
            }
            // A spelling noted from the header line takes precedence over the Tri-mesh line's.
            if (reading.spelled_otherwise.empty()) {
                reading.spelled_otherwise = written_otherwise(line, mesh_at, kTriMeshMark);
            }
            return LenientStep::object;
        }
        // Not a Tri-mesh line: it may be the next header line.
    }
    const std::size_t at = find_in_any_case(line, kHeaderMark);
    if (at == std::string_view::npos) {
        return LenientStep::nothing;
    }
    reading.awaits_candidate = true;
    reading.apart = false;
    // Copied, because the name is needed when a later line turns out to be the Tri-mesh line.
    reading.name.assign(header_name(line, at));
    // The mark without its blank, as the hint shows it.
    reading.spelled_otherwise =
        written_otherwise(line, at, kHeaderMark.substr(0, kHeaderMark.size() - 1));
    return LenientStep::header;
}

void count_lenient_object(LenientFinding& finding, const LenientReading& reading,
                          bool behind_header) {
    ++finding.objects;
    finding.apart = finding.apart || reading.apart;
    finding.behind_header = finding.behind_header || behind_header;
    if (finding.spelled_otherwise.empty()) {
        finding.spelled_otherwise = reading.spelled_otherwise;
    }
}

void add_finding(LenientFinding& finding, const LenientFinding& later) {
    finding.objects += later.objects;
    finding.apart = finding.apart || later.apart;
    finding.behind_header = finding.behind_header || later.behind_header;
    // The earliest spelling is kept, so parts must be added in file order.
    if (finding.spelled_otherwise.empty()) {
        finding.spelled_otherwise = later.spelled_otherwise;
    }
}

}  // namespace polyfold
