// The byte scanning underneath the text reader (asc/text_file.h), on plain
// memory: no reads, no state but what is passed in, so that the same scan
// can run over any range of the file (a chunk of it, given the state at the
// chunk's start). A portable implementation and, on x86, SSE2, AVX2 and
// AVX-512 ones; the widest this machine can run is chosen once, at the
// first scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace polyfold {

// The bytes a pass looks for in scan_lines (and in skip_lines_without of
// asc/text_file.h): either of two bytes (the same one twice for one; neither
// a CR, an LF nor a Ctrl-Z), where it stands among the first `within`
// characters of its line.
struct LineStops {
    char first = 0;
    char second = 0;
    std::size_t within = 0;
};

namespace line_scan {

// Where a scan over the text stands.
struct State {
    std::uint64_t line_ends = 0;   // line ends passed; CR LF counts as one
    std::uint64_t line_start = 0;  // file offset of the current line's first byte
    bool after_cr = false;         // the last byte passed was a CR, so an LF
                                   // right behind it belongs to that line end
};

// The index of the first CR, LF or Ctrl-Z in data[0, size), or size.
std::size_t find_line_stop(const char* data, std::size_t size);

// Passes data[0, size), the file's bytes from `offset` on, counting line
// ends, up to the first Ctrl-Z or the first stop byte that stands among the
// first `within` characters of its line; returns its index, or size when
// there is none. `state` then describes the text in front of that index.
std::size_t scan_lines(const char* data, std::size_t size, std::uint64_t offset,
                       const LineStops& stops, State& state);

// The same with each of the implementations this machine can run, for tests
// that compare them; "portable" is always there.
struct Implementation {
    const char* name;
    std::size_t (*find_line_stop)(const char*, std::size_t);
    std::size_t (*scan_lines)(const char*, std::size_t, std::uint64_t, const LineStops&, State&);
};
std::vector<Implementation> implementations();

// The implementation the program uses: the widest this machine can run.
const Implementation& chosen_implementation();

}  // namespace line_scan

}  // namespace polyfold
