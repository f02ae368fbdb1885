/*
 * Scans for line ends and stop bytes one byte at a time, and picks the implementation that the
 * public scans call. The scan's place lives in the caller's State, so a text can be passed in
 * successive ranges, each call carrying on from the state the last one left.
 */
#include "asc/line_scan.h"

#include "asc/line_scan_kernels.h"
#include "asc/text_line.h"

namespace polyfold::line_scan {

std::size_t find_line_stop_portable(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n' || c == kCtrlZ) {
            return i;
        }
    }
    return size;
}

std::size_t scan_lines_portable(const char* data, std::size_t size, std::uint64_t offset,
                                const LineStops& stops, State& state) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r') {
            ++state.line_ends;
            state.line_start = offset + i + 1;
            state.after_cr = true;
            continue;
        }
        if (c == '\n') {
            // For "a", CR, LF at offset 100, the CR counts one line end and sets line_start to
            // 102; the LF adds none and moves it to 103. As after_cr outlives the call, this holds
            // for a pair split between two ranges too.
            if (!state.after_cr) {
                ++state.line_ends;
            }
            state.line_start = offset + i + 1;
            state.after_cr = false;
            continue;
        }
        // The distance is taken in file offsets, since the line may have begun in an earlier
        // range. Returning here leaves `state` untouched by the stop byte.
        if (c == kCtrlZ || ((c == stops.first || c == stops.second) &&
                            offset + i - state.line_start < stops.within)) {
            return i;
        }
        state.after_cr = false;
    }
    return size;
}

namespace {

// Asks for the widest first, as the first check that holds decides; SSE2 is the fallback without a
// check.
Implementation choose() {
#ifdef POLYFOLD_X86
    if (has_avx512()) {
        return {"avx512", find_line_stop_avx512, scan_lines_avx512};
    }
    if (has_avx2()) {
        return {"avx2", find_line_stop_avx2, scan_lines_avx2};
    }
    return {"sse2", find_line_stop_sse2, scan_lines_sse2};
#else
    return {"portable", find_line_stop_portable, scan_lines_portable};
#endif
}

}  // namespace

const Implementation& chosen_implementation() {
    // A function's static is initialized once, even when several threads arrive together.
    static const Implementation chosen = choose();
    return chosen;
}

std::size_t find_line_stop(const char* data, std::size_t size) {
    // Called once a line: the function itself is kept, not the whole record.
    static const auto chosen = chosen_implementation().find_line_stop;
    return chosen(data, size);
}

std::size_t scan_lines(const char* data, std::size_t size, std::uint64_t offset,
                       const LineStops& stops, State& state) {
    return chosen_implementation().scan_lines(data, size, offset, stops, state);
}

std::vector<Implementation> implementations() {
    std::vector<Implementation> all{{"portable", find_line_stop_portable, scan_lines_portable}};
#ifdef POLYFOLD_X86
    all.push_back({"sse2", find_line_stop_sse2, scan_lines_sse2});
    if (has_avx2()) {
        all.push_back({"avx2", find_line_stop_avx2, scan_lines_avx2});
    }
    if (has_avx512()) {
        all.push_back({"avx512", find_line_stop_avx512, scan_lines_avx512});
    }
#endif
    return all;
}

}  // namespace polyfold::line_scan
