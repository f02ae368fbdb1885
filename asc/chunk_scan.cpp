// The header pass over chunks of the file, one thread each.
//
// The file is cut at line starts, so every line belongs to exactly one
// chunk. A chunk's thread reads its lines as the plain pass does, and reads
// on past the chunk's end only for the candidate Tri-mesh line of a header
// line near it. What the plain pass finds in a chunk depends on one thing
// only from in front of it: whether a header line there consumed the
// chunk's first line as its candidate (leniently, the first line that is not
// empty, since empty lines are read past to the candidate and are never
// headers). So each thread follows both ways through its chunk until they
// meet (at the first header line that both take, nearly always the first
// one), and the calling thread joins the chunks in file order, each by the
// way the chunk in front of it leaves it.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "asc/header_lines.h"
#include "asc/header_scan.h"
#include "base/interrupt.h"
#include "base/parallel.h"
#include "base/run_error.h"

namespace polyfold {

namespace {

constexpr std::size_t kNotShared = ~std::size_t{0};

// A header that a chunk found, its line numbered from the chunk's start.
struct ChunkHeader {
    std::string name;
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    bool apart = false;
    std::string spelled_otherwise;
};

// One way through a chunk: the headers it finds.
struct Path {
    std::uint64_t next_free = 0;  // the first line that is not a consumed candidate
    bool consumes_next = false;   // the last header line taken consumed the next chunk's first line
    std::vector<ChunkHeader> found;
    // The next header is kept even when it has the name of the one in front
    // of it on this path (which a path joining here may not share).
    bool keep_next = true;
};

struct Chunk {
    std::uint64_t start = 0;         // the offset of its first line
    std::uint64_t limit = kNoLimit;  // the next chunk's start
    std::uint64_t lines = 0;         // the lines that start in it
    bool text_ended = false;         // the text ends inside it, at a Ctrl-Z
    bool has_first = false;          // it holds a line that a header line in front could consume
    Path free;                       // with its first line free
    Path consumed;                   // with its first line consumed
    // From free.found[shared_from] on, both ways go alike and only `free` goes on.
    std::size_t shared_from = kNotShared;
    std::exception_ptr error;
};

// A header line, as the two ways through a chunk see it.
struct HeaderLine {
    std::uint64_t line = 0;
    std::uint64_t candidate_line = 0;
    bool tri_mesh = false;
    bool chain = false;   // leniently: the candidate is itself a header line
    bool beyond = false;  // the candidate starts in the next chunk (or further)
};

void take(Path& path, const HeaderLine& header, const HeaderText& text,
          const FollowedHeader& followed) {
    if (header.line < path.next_free) {
        return;  // the candidate of the header line in front of it
    }
    path.next_free = header.chain ? header.candidate_line : header.candidate_line + 1;
    path.consumes_next = header.beyond && !header.chain;
    if (!header.tri_mesh) {
        return;
    }
    if (!path.keep_next && path.found.back().name == text.name) {
        return;  // the directory keeps one entry for the run
    }
    path.keep_next = false;
    path.found.push_back(ChunkHeader{text.name, header.candidate_line, followed.offset,
                                     followed.apart, text.spelled_otherwise});
}

void take_both_ways(Chunk& chunk, const HeaderLine& header, const HeaderText& text,
                    const FollowedHeader& followed) {
    take(chunk.free, header, text, followed);
    if (chunk.shared_from != kNotShared) {
        return;
    }
    take(chunk.consumed, header, text, followed);
    if (chunk.free.next_free == chunk.consumed.next_free &&
        chunk.free.consumes_next == chunk.consumed.consumes_next) {
        chunk.shared_from = chunk.free.found.size();
        chunk.free.keep_next = true;
    }
}

template <bool lenient>
void scan_chunk(TextFile& file, Chunk& chunk) {
    const LineStops stops = stops_for_mark(kHeaderMark, lenient);
    HeaderText text;
    text.name.reserve(kMaxLineLength);
    std::uint64_t lines = 0;  // read or passed from the chunk's start
    std::uint64_t owned = 0;  // of those, the ones that start in the chunk
    std::string_view line;
    bool have_line = false;  // `line` is the next to examine, already read
    const auto at_limit = [&] {
        return next_line_offset(file) >= chunk.limit || end_of_text(file);
    };

    // The first line that a header line in front of the chunk could consume.
    if constexpr (lenient) {
        while (!have_line && !at_limit()) {
            line = read_text_line(file);
            owned = ++lines;
            have_line = !is_blank(line);
        }
        chunk.has_first = have_line;
        chunk.consumed.next_free = lines + 1;
    } else {
        chunk.has_first = !at_limit();
        chunk.consumed.next_free = 2;
    }

    for (;;) {
        if (!have_line) {
            if (at_limit()) {
                break;
            }
            lines += skip_lines_without(file, stops, chunk.limit);
            owned = lines;
            if (at_limit()) {
                break;
            }
            line = read_text_line(file);
            owned = ++lines;
        }
        have_line = false;
        const std::size_t at = find_mark<lenient>(line, kHeaderMark);
        if (at == std::string_view::npos) {
            continue;
        }
        const std::uint64_t header_line = lines;
        const FollowedHeader followed = follow_header<lenient>(file, line, at, text, chunk.limit);
        lines += followed.lines;
        owned += followed.lines_before;
        const HeaderLine header{header_line, lines, followed.tri_mesh,
                                followed.chain_at != std::string_view::npos,
                                followed.offset >= chunk.limit};
        take_both_ways(chunk, header, text, followed);
        // The candidate is the next line to look at for a header of its own
        // (for the way on which this header line was consumed itself).
        if (!header.beyond) {
            line = followed.candidate;
            have_line = true;
        }
    }
    chunk.lines = owned;
    chunk.text_ended = next_line_offset(file) < chunk.limit;
}

void run_chunk(const TextFile& file, bool lenient, Chunk& chunk) {
    try {
        TextFile reader;
        share_text_file(reader, file, chunk.start);
        reader.on_scanning_thread = true;
        if (lenient) {
            scan_chunk<true>(reader, chunk);
        } else {
            scan_chunk<false>(reader, chunk);
        }
    } catch (...) {
        chunk.error = std::current_exception();
    }
}

// The chunks that start at the first line start at or behind each of the
// rising `cuts`. None starts behind the end of the text.
std::vector<Chunk> cut_into_chunks(const TextFile& file, const std::vector<std::uint64_t>& cuts) {
    std::vector<Chunk> chunks(1);
    chunks.reserve(cuts.size() + 1);
    TextFile probe;
    for (const std::uint64_t share : cuts) {
        if (share <= chunks.back().start) {
            continue;  // within a line that began at or in front of the last chunk's start
        }
        share_text_file(probe, file, share - 1);
        read_text_line(probe);  // the rest of the line that holds the byte in front of the share
        if (end_of_text(probe)) {
            break;
        }
        const std::uint64_t start = next_line_offset(probe);
        chunks.back().limit = start;
        chunks.push_back(Chunk{});
        chunks.back().start = start;
    }
    return chunks;
}

void hand_over(const std::vector<ChunkHeader>& headers, std::size_t from, std::uint64_t base,
               const FoundHeaderFn& found) {
    for (std::size_t i = from; i < headers.size(); ++i) {
        const ChunkHeader& h = headers[i];
        // Numbered as the plain pass numbers them: 32 bits, wrapping.
        found(FoundHeader{h.name, static_cast<std::uint32_t>(base + h.line), h.offset, h.apart,
                          h.spelled_otherwise});
    }
}

}  // namespace

void scan_headers_in_chunks(TextFile& file, bool lenient, int count, const FoundHeaderFn& found) {
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        throw_os_error(errno, "reading " + file.path);
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint64_t> cuts;
    for (int k = 1; k < count; ++k) {
        cuts.push_back(size / static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(k));
    }
    scan_headers_cut_at(file, lenient, cuts, found);
}

void scan_headers_cut_at(TextFile& file, bool lenient, const std::vector<std::uint64_t>& cuts,
                         const FoundHeaderFn& found) {
    std::vector<Chunk> chunks = cut_into_chunks(file, cuts);

    run_tasks(chunks.size(), [&](std::size_t k) { run_chunk(file, lenient, chunks[k]); });

    std::uint64_t base = 0;  // the lines of the chunks in front
    bool consumed = false;   // the chunk's first line was consumed in front of it
    for (const Chunk& chunk : chunks) {
        if (chunk.error) {
            poll_interrupt();  // a Ctrl-C ends the run from here, as in the plain pass
            std::rethrow_exception(chunk.error);
        }
        if (chunk.has_first) {
            const bool shared = chunk.shared_from != kNotShared;
            if (consumed) {
                hand_over(chunk.consumed.found, 0, base, found);
                if (shared) {
                    hand_over(chunk.free.found, chunk.shared_from, base, found);
                }
                consumed = shared ? chunk.free.consumes_next : chunk.consumed.consumes_next;
            } else {
                hand_over(chunk.free.found, 0, base, found);
                consumed = chunk.free.consumes_next;
            }
        }
        base += chunk.lines;
        if (chunk.text_ended) {
            break;
        }
    }
}

int scan_threads_for(std::uint64_t size, int processors) {
    if (processors < 2) {
        return 1;
    }
    const std::uint64_t by_size = size / kSmallestChunk;
    std::uint64_t threads = static_cast<std::uint64_t>(processors);
    threads = std::min<std::uint64_t>(threads, kMostScanThreads);
    threads = std::min(threads, by_size);
    return threads < 2 ? 1 : static_cast<int>(threads);
}

}  // namespace polyfold
