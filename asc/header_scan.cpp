#include "asc/header_scan.h"

#include "asc/header_lines.h"

namespace polyfold {

namespace {

template <bool lenient>
void scan_whole(TextFile& file, const FoundHeaderFn& found) {
    // Line numbers are 32-bit signed; counted unsigned so that a file of 2^31
    // lines wraps rather than being undefined.
    std::uint32_t line_counter = 0;
    HeaderText text;
    text.name.reserve(kMaxLineLength);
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
            const FollowedHeader followed = follow_header<lenient>(file, header, at, text);
            line_counter += static_cast<std::uint32_t>(followed.lines);
            if (followed.tri_mesh) {
                found(FoundHeader{text.name, line_counter, followed.offset, followed.apart,
                                  text.spelled_otherwise});
                break;
            }
            header = followed.candidate;
            at = followed.chain_at;
        }
    }
}

}  // namespace

void scan_headers(TextFile& file, bool lenient, const FoundHeaderFn& found) {
    // The strict pass runs on every scene: it gets its own copy of the loop.
    if (lenient) {
        scan_whole<true>(file, found);
    } else {
        scan_whole<false>(file, found);
    }
}

}  // namespace polyfold
