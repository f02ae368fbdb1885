// The pass that finds every Tri-mesh object's header, over the whole file on
// one thread or over chunks of it on several. Both hand the objects over on
// the calling thread, in file order, with the same line numbers, offsets and
// counts, and give the same lenient finding. Used inside asc/ (and by its
// tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "asc/header_lines.h"
#include "asc/lenient_finding.h"
#include "asc/text_file.h"

namespace polyfold {

// A Tri-mesh object as the pass finds it.
struct FoundHeader {
    std::string_view name;
    std::uint64_t line = 0;    // the Tri-mesh line's number, whole
    std::uint64_t offset = 0;  // and where it starts
    DeclaredCounts counts;     // declared on it
};

using FoundHeaderFn = std::function<void(const FoundHeader&)>;

// One pass over the open file, from where it stands to the end of the text,
// that reads the header lines both ways at once (asc/header_lines.h): it
// hands every Tri-mesh object of one reading to `found` (the lenient one
// when `lenient`) and returns what the lenient one finds.
LenientFinding scan_headers(TextFile& file, bool lenient, const FoundHeaderFn& found);

// The same pass over the open regular file from its start, cut at line
// starts into a few pieces for each of `chunks` threads, which take them in
// file order; the calling thread hands each piece's objects over once it and
// those in front of it are scanned (it scans them itself when no thread
// can be started). A read error or Ctrl-C on any thread ends the pass as it
// would end the plain one, once every thread has stopped.
LenientFinding scan_headers_in_chunks(TextFile& file, bool lenient, int chunks,
                                      const FoundHeaderFn& found);

// The same with a chunk starting at the first line start at or behind each
// of the rising offsets `cuts`, and a thread for each chunk.
LenientFinding scan_headers_cut_at(TextFile& file, bool lenient,
                                   const std::vector<std::uint64_t>& cuts,
                                   const FoundHeaderFn& found);

// How many threads the pass is worth for a file of `size` bytes with
// `processors` to run on: one below 2 processors or for a file of less than
// two chunks of kSmallestChunk; else one per chunk of at least that size,
// up to kMostScanThreads.
inline constexpr std::uint64_t kSmallestChunk = std::uint64_t{16} << 20;
inline constexpr int kMostScanThreads = 8;
int scan_threads_for(std::uint64_t size, int processors);

}  // namespace polyfold
