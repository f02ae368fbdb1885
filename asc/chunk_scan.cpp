// The header pass over chunks of the file, on several threads that take
// the chunks one after another in file order.
//
// The file is cut at line starts, so every line belongs to exactly one
// chunk. A chunk's thread feeds its lines to the two readings of the header
// lines as the plain pass does, and reads on past the chunk's end only for
// the candidate Tri-mesh line of a header line in it. What a reading finds
// in a chunk depends on one thing only from in front of it: whether a header
// line there took the chunk's first line as its candidate (leniently, the
// first line that is not blank, since blank lines are read past to the
// candidate and are never headers). So each thread follows both ways of
// each reading through its chunk (they soon go alike, at the first line
// that both take the same way), and the calling thread joins the chunks in
// file order, each by the ways the chunk in front of it leaves it, as soon
// as it is scanned: the objects of the first chunks are handed over while
// the later ones are still being scanned. The
// lenient finding of a chunk depends on both readings' ways, since it notes
// the lenient header lines that are strict candidates: four of them.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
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

// The objects that a way through a chunk found, packed one behind the other
// in a run of bytes until they are handed over: for each, its line numbered
// from the chunk's start, its offset, its two counts and its name's length
// (each in 7-bit groups, low ones first, the top bit set on all but the
// last), then the name. A scene of many small objects so holds a few dozen
// bytes per object rather than a record and a string each.
using FoundObjects = std::string;

// The chunks a thread scans, one after another.
constexpr std::uint64_t kChunksPerThread = 4;

// One way of the strict reading through a chunk.
struct StrictWay {
    StrictReading reading;
    FoundObjects found;          // when the strict reading's objects are handed over
    bool consumes_next = false;  // its last header line takes the next chunk's first line
};

// One way of the lenient reading through a chunk.
struct LenientWay {
    LenientReading reading;
    // For each strict way: the waiting header line was that way's candidate.
    bool behind_header[2] = {false, false};
    FoundObjects found;          // when the lenient reading's objects are handed over
    bool consumes_next = false;  // its last header line takes the next chunk's first line
};

struct Chunk {
    std::uint64_t start = 0;         // the offset of its first line
    std::uint64_t limit = kNoLimit;  // the next chunk's start
    std::uint64_t lines = 0;         // the lines that start in it
    bool text_ended = false;         // the text ends inside it, at a Ctrl-Z
    bool not_blank = false;          // it holds a line that is not blank
    // [0]: with its first line free; [1]: with it taken by a header line in
    // front (leniently, its first line that is not blank).
    StrictWay strict[2];
    LenientWay loose[2];
    // From the object at byte strict_shared_from of strict[0].found on, both
    // strict ways go alike and only strict[0] keeps what it finds; the same
    // for the lenient ones.
    std::size_t strict_shared_from = kNotShared;
    std::size_t loose_shared_from = kNotShared;
    LenientFinding finding[2][2];  // [strict way][lenient way]
    std::exception_ptr error;
};

// What a chunk's thread passes between its lines.
struct Feed {
    bool lenient = false;  // the lenient reading's objects are handed over
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    std::string_view text;
};

void put_number(FoundObjects& found, std::uint64_t n) {
    while (n >= 0x80) {
        found.push_back(static_cast<char>((n & 0x7f) | 0x80));
        n >>= 7;
    }
    found.push_back(static_cast<char>(n));
}

std::uint64_t take_number(const FoundObjects& found, std::size_t& at) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(found[at++]);
        n |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80) {
            return n;
        }
    }
}

void keep(FoundObjects& found, const std::string& name, const Feed& feed) {
    const DeclaredCounts counts = declared_counts(feed.text);
    put_number(found, feed.line);
    put_number(found, feed.offset);
    put_number(found, static_cast<std::uint32_t>(counts.vertices));
    put_number(found, static_cast<std::uint32_t>(counts.faces));
    put_number(found, name.size());
    found += name;
}

template <typename Way>
bool alike(const Way& a, const Way& b) {
    return a.reading.awaits_candidate == b.reading.awaits_candidate &&
           a.reading.header_in_front == b.reading.header_in_front;
}

// The object that strict way `s` has just read, kept when the strict
// reading's objects are handed over; once the ways go alike only the first
// keeps what it finds.
void keep_strict_object(Chunk& chunk, int s, const Feed& feed) {
    if (!feed.lenient && (s == 0 || chunk.strict_shared_from == kNotShared)) {
        keep(chunk.strict[s].found, chunk.strict[s].reading.name, feed);
    }
}

// The object that lenient way `l` has just read: counted in the findings of
// both strict ways, and kept as keep_strict_object keeps a strict one.
void note_lenient_object(Chunk& chunk, int l, const Feed& feed) {
    LenientWay& way = chunk.loose[l];
    for (int s = 0; s < 2; ++s) {
        count_lenient_object(chunk.finding[s][l], way.reading, way.behind_header[s]);
    }
    if (feed.lenient && (l == 0 || chunk.loose_shared_from == kNotShared)) {
        keep(way.found, way.reading.name, feed);
    }
}

// A line of the chunk, to all four ways.
void feed_line(Chunk& chunk, const Feed& feed) {
    const bool strict_candidate[2] = {chunk.strict[0].reading.awaits_candidate,
                                      chunk.strict[1].reading.awaits_candidate};
    for (int s = 0; s < 2; ++s) {
        if (read_strictly(chunk.strict[s].reading, feed.text)) {
            keep_strict_object(chunk, s, feed);
        }
    }
    for (int l = 0; l < 2; ++l) {
        LenientWay& way = chunk.loose[l];
        const LenientStep step = read_leniently(way.reading, feed.text);
        if (step == LenientStep::header) {
            way.behind_header[0] = strict_candidate[0];
            way.behind_header[1] = strict_candidate[1];
        } else if (step == LenientStep::object) {
            note_lenient_object(chunk, l, feed);
        }
    }
    // Ways that wait alike go alike from here on: a header line of the chunk
    // that both wait for is one and the same line.
    if (chunk.strict_shared_from == kNotShared && alike(chunk.strict[0], chunk.strict[1])) {
        chunk.strict_shared_from = chunk.strict[0].found.size();
    }
    if (chunk.loose_shared_from == kNotShared && alike(chunk.loose[0], chunk.loose[1])) {
        chunk.loose_shared_from = chunk.loose[0].found.size();
    }
}

// Whether a way waits for the candidate of a header line of the chunk.
template <typename Way>
bool waits_behind(const Way& way) {
    return way.reading.awaits_candidate && !way.reading.header_in_front;
}

// A line behind the chunk's end, to the ways that wait for a candidate of
// a header line of the chunk; the line's own headers are the next chunk's.
void feed_line_behind(Chunk& chunk, const Feed& feed) {
    for (int s = 0; s < 2; ++s) {
        StrictWay& way = chunk.strict[s];
        if (waits_behind(way) && read_strictly(way.reading, feed.text)) {
            keep_strict_object(chunk, s, feed);
        }
    }
    for (int l = 0; l < 2; ++l) {
        LenientWay& way = chunk.loose[l];
        if (!waits_behind(way)) {
            continue;
        }
        switch (read_leniently(way.reading, feed.text)) {
            case LenientStep::nothing:
                // A blank line leaves it waiting; any other line is taken.
                way.consumes_next = !way.reading.awaits_candidate;
                break;
            case LenientStep::header:
                way.reading.awaits_candidate = false;  // the next chunk's header line
                way.consumes_next = false;
                break;
            case LenientStep::object:
                note_lenient_object(chunk, l, feed);
                way.consumes_next = true;
                break;
        }
    }
}

bool any_waits(const Chunk& chunk) {
    return chunk.strict[0].reading.awaits_candidate || chunk.strict[1].reading.awaits_candidate ||
           chunk.loose[0].reading.awaits_candidate || chunk.loose[1].reading.awaits_candidate;
}

bool any_waits_behind(const Chunk& chunk) {
    return waits_behind(chunk.strict[0]) || waits_behind(chunk.strict[1]) ||
           waits_behind(chunk.loose[0]) || waits_behind(chunk.loose[1]);
}

void scan_chunk(TextFile& file, Chunk& chunk, bool lenient) {
    const LineStops stops = header_stops();
    chunk.strict[1].reading.awaits_candidate = true;
    chunk.strict[1].reading.header_in_front = true;
    chunk.loose[1].reading.awaits_candidate = true;
    chunk.loose[1].reading.header_in_front = true;

    Feed feed;
    feed.lenient = lenient;
    std::uint64_t lines = 0;  // read or passed from the chunk's start
    const auto at_limit = [&] {
        return next_line_offset(file) >= chunk.limit || end_of_text(file);
    };
    while (!at_limit()) {
        if (!any_waits(chunk)) {
            lines += skip_lines_without(file, stops, chunk.limit);
            if (at_limit()) {
                break;
            }
        }
        feed.offset = next_line_offset(file);
        feed.text = read_text_line(file);
        feed.line = ++lines;
        // The lines passed over above come behind one that is not blank:
        // until it, the second lenient way waits and every line is read.
        chunk.not_blank = chunk.not_blank || !is_blank(feed.text);
        feed_line(chunk, feed);
    }
    chunk.lines = lines;
    chunk.text_ended = next_line_offset(file) < chunk.limit;
    for (StrictWay& way : chunk.strict) {
        way.consumes_next = waits_behind(way);
    }
    while (any_waits_behind(chunk) && !end_of_text(file)) {
        feed.offset = next_line_offset(file);
        feed.text = read_text_line(file);
        feed.line = ++lines;
        feed_line_behind(chunk, feed);
    }
}

// Scans `chunk` with `reader`, a reader of `file` that keeps its buffer
// from one chunk to the next.
void run_chunk(TextFile& reader, const TextFile& file, bool lenient, Chunk& chunk) {
    try {
        share_text_file(reader, file, chunk.start);
        reader.on_scanning_thread = true;
        scan_chunk(reader, chunk, lenient);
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

void hand_over(const FoundObjects& objects, std::size_t from, std::uint64_t base,
               const FoundHeaderFn& found) {
    std::size_t at = from;
    while (at < objects.size()) {
        FoundHeader o;
        o.line = base + take_number(objects, at);
        o.offset = take_number(objects, at);
        o.counts.vertices = static_cast<std::int32_t>(take_number(objects, at));
        o.counts.faces = static_cast<std::int32_t>(take_number(objects, at));
        const std::size_t size = take_number(objects, at);
        o.name = std::string_view(objects).substr(at, size);
        at += size;
        found(o);
    }
}

// The objects of one reading's way through a chunk: those of the way taken
// up to where the ways go alike, then those of the first way.
// Both ways' objects go back once handed over, so that the records made
// of them do not add up with every chunk's objects held at once.
template <typename Way>
void hand_over_way(Way (&ways)[2], std::size_t shared_from, int taken, std::uint64_t base,
                   const FoundHeaderFn& found) {
    hand_over(ways[taken].found, 0, base, found);
    if (taken == 1 && shared_from != kNotShared) {
        hand_over(ways[0].found, shared_from, base, found);
    }
    for (Way& way : ways) {
        FoundObjects().swap(way.found);
    }
}

// What the scanning threads and the calling thread share: the next chunk
// to scan, and which chunks are scanned.
struct ChunkQueue {
    std::vector<Chunk>& chunks;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};  // the objects are no longer handed over
    std::mutex mutex;
    std::condition_variable scanned;
    std::vector<char> done;  // under `mutex`

    explicit ChunkQueue(std::vector<Chunk>& all) : chunks(all), done(all.size(), 0) {}
};

// A scanning thread: the chunks not yet taken, in file order.
void scan_taken_chunks(const TextFile& file, bool lenient, ChunkQueue& queue) {
    TextFile reader;
    while (!queue.stop.load()) {
        const std::size_t k = queue.next.fetch_add(1);
        if (k >= queue.chunks.size()) {
            return;
        }
        run_chunk(reader, file, lenient, queue.chunks[k]);
        {
            const std::lock_guard<std::mutex> lock(queue.mutex);
            queue.done[k] = 1;
        }
        queue.scanned.notify_all();
    }
}

void wait_until_scanned(ChunkQueue& queue, std::size_t k) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.scanned.wait(lock, [&] { return queue.done[k] != 0; });
}

// Scans the chunks cut at `cuts` on `threads` threads and joins them in file
// order, each as soon as it and those in front of it are scanned.
LenientFinding scan_chunks(TextFile& file, bool lenient, const std::vector<std::uint64_t>& cuts,
                           std::size_t threads, const FoundHeaderFn& found) {
    std::vector<Chunk> chunks = cut_into_chunks(file, cuts);
    ChunkQueue queue(chunks);

    LenientFinding finding;
    const auto join_chunks = [&] {
        // However the joining ends, no chunk is taken any more.
        struct StopOnExit {
            ChunkQueue& queue;
            ~StopOnExit() { queue.stop.store(true); }
        } const stop{queue};
        std::uint64_t base = 0;  // the lines of the chunks in front
        int strict_taken = 0;    // 1: the chunk's first line is a strict candidate from in front
        int loose_taken = 0;     // 1: its first line that is not blank is a lenient one
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            wait_until_scanned(queue, k);
            Chunk& chunk = chunks[k];
            if (chunk.error) {
                poll_interrupt();  // a Ctrl-C ends the run from here, as in the plain pass
                std::rethrow_exception(chunk.error);
            }
            if (lenient) {
                hand_over_way(chunk.loose, chunk.loose_shared_from, loose_taken, base, found);
            } else {
                hand_over_way(chunk.strict, chunk.strict_shared_from, strict_taken, base, found);
            }
            add_finding(finding, chunk.finding[strict_taken][loose_taken]);
            strict_taken = chunk.strict[strict_taken].consumes_next ? 1 : 0;
            if (chunk.not_blank) {
                // A chunk of blank lines only is read past by a header line in front.
                loose_taken = chunk.loose[loose_taken].consumes_next ? 1 : 0;
            }
            base += chunk.lines;
            if (chunk.text_ended) {
                break;
            }
        }
    };
    run_tasks_beside(
        std::min(threads, chunks.size()),
        [&](std::size_t) { scan_taken_chunks(file, lenient, queue); }, join_chunks);
    return finding;
}

}  // namespace

LenientFinding scan_headers_in_chunks(TextFile& file, bool lenient, int count,
                                      const FoundHeaderFn& found) {
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        throw_os_error(errno, "reading " + file.path);
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Several chunks a thread, taken in file order: the objects of the first
    // ones are handed over while the later ones are still being scanned.
    const std::uint64_t pieces = static_cast<std::uint64_t>(count) * kChunksPerThread;
    std::vector<std::uint64_t> cuts;
    for (std::uint64_t k = 1; k < pieces; ++k) {
        cuts.push_back(size / pieces * k);
    }
    return scan_chunks(file, lenient, cuts, static_cast<std::size_t>(count), found);
}

LenientFinding scan_headers_cut_at(TextFile& file, bool lenient,
                                   const std::vector<std::uint64_t>& cuts,
                                   const FoundHeaderFn& found) {
    return scan_chunks(file, lenient, cuts, cuts.size() + 1, found);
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
