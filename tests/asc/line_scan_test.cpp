#include "asc/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "asc/text_file.h"
#include "tests/asc/split_texts.h"

namespace polyfold {
namespace {

// Where a scan over plain bytes stands in front of each byte, worked out
// one byte at a time.
struct ByteState {
    std::uint64_t line_ends;
    std::uint64_t line_start;
    bool after_cr;
};

std::vector<ByteState> states_in_front(const std::string& bytes) {
    std::vector<ByteState> states;
    ByteState s{0, 0, false};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        states.push_back(s);
        const char c = bytes[i];
        if (c == '\r' || (c == '\n' && !s.after_cr)) {
            ++s.line_ends;
        }
        if (c == '\r' || c == '\n') {
            s.line_start = i + 1;
        }
        s.after_cr = c == '\r';
    }
    states.push_back(s);
    return states;
}

// Every implementation of the byte scan stops at the same bytes, with the
// same count of line ends and the same line start, when the text is handed
// to it in ranges of any size: the scan of a range needs nothing but the
// state at its start. The long texts fill the line-end counters of the
// vector loops to the brim.
TEST(LineScan, EveryImplementationStopsAtTheSameBytesInRangesOfEverySize) {
    std::vector<std::string> bytes_list;
    for (const split_texts::Text& t : split_texts::texts()) {
        bytes_list.push_back(t.bytes);
    }
    bytes_list.push_back(std::string(20000, '\r'));
    bytes_list.push_back(std::string(20000, '\n'));
    std::string crlf;
    for (int i = 0; i < 5000; ++i) {
        crlf += i % 7 == 0 ? "N\r\n" : (i % 5 == 0 ? "ab\n\r" : "abc\r\n");
    }
    bytes_list.push_back(crlf);
    std::string long_lines(9000, 'q');
    long_lines.append(9001, 'N').append("\r\nqqN\x1A").append(300, 'z').append("\x1A");
    bytes_list.push_back(long_lines);
    std::string high_bytes;  // bytes above 127, which a table lookup must not mistake
    for (int i = 0; i < 300; ++i) {
        high_bytes += i % 9 == 0 ? "\xCE\x4E\r\n" : "caf\xC3\xA9 Zone \x8E\xCE\xFF";
    }
    bytes_list.push_back(high_bytes);
    // Lines of 250 to 300 bytes, each with a stop byte beyond the reach of a
    // mark, so that blocks hold stop bytes that stop nothing; their CRs fall
    // at every place of a block, the last one too, with the LF behind in the
    // next block. Between them, bytes whose low bits match Ctrl-Z's or a stop
    // byte's, which a table lookup must tell apart.
    std::string far_stops;
    const char* const ends[] = {"\r\n", "\r", "\n", "\n\r"};
    for (int k = 0; k < 90; ++k) {
        far_stops.append(245 + k % 41, 'x').append("N\x9A\xDAZ\x8En!a");
        far_stops.append(k % 7, 'y').append(ends[k % 4]);
    }
    bytes_list.push_back(far_stops);

    const std::vector<LineStops> stop_sets = {
        stops_for_mark("Named object: ", false),
        stops_for_mark("named object: ", true),
        {'N', 'N', 1},
        {'q', 'z', 100000},
        {'Z', 'Z', 242},        // the low four bits of Ctrl-Z
        {'\xCE', '\xCE', 242},  // above 127
        {'a', '!', 242},        // two bytes with the same low six bits
    };
    std::vector<std::size_t> range_sizes;
    for (std::size_t size = 1; size <= 130; ++size) {
        range_sizes.push_back(size);
    }
    for (const std::size_t size : {191u, 4096u, 8129u, 100000u}) {
        range_sizes.push_back(size);
    }

    for (const line_scan::Implementation& impl : line_scan::implementations()) {
        SCOPED_TRACE(impl.name);
        for (const std::string& bytes : bytes_list) {
            const std::vector<ByteState> front = states_in_front(bytes);
            for (const LineStops& stops : stop_sets) {
                std::vector<std::size_t> expected;
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    const char c = bytes[i];
                    if (c == '\x1A' || ((c == stops.first || c == stops.second) &&
                                        i - front[i].line_start < stops.within)) {
                        expected.push_back(i);
                    }
                }
                for (const std::size_t range : range_sizes) {
                    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in ranges of " +
                                 std::to_string(range) + ", stops " + stops.first + stops.second +
                                 " within " + std::to_string(stops.within));
                    line_scan::State state;
                    std::vector<std::size_t> found;
                    std::size_t pos = 0;
                    while (pos < bytes.size()) {
                        const std::size_t end = std::min(bytes.size(), (pos / range + 1) * range);
                        const std::size_t at =
                            pos + impl.scan_lines(bytes.data() + pos, end - pos, pos, stops, state);
                        ASSERT_LE(at, end);
                        if (at == end) {
                            pos = end;
                            continue;
                        }
                        found.push_back(at);
                        ASSERT_EQ(state.line_ends, front[at].line_ends) << "at " << at;
                        ASSERT_EQ(state.line_start, front[at].line_start) << "at " << at;
                        ASSERT_EQ(state.after_cr, front[at].after_cr) << "at " << at;
                        state.after_cr = false;  // passes the stop byte, no line end
                        pos = at + 1;
                    }
                    EXPECT_EQ(found, expected);
                    EXPECT_EQ(state.line_ends, front.back().line_ends);
                    EXPECT_EQ(state.line_start, front.back().line_start);
                    EXPECT_EQ(state.after_cr, front.back().after_cr);
                }
            }
        }
    }
}

TEST(LineScan, EveryImplementationFindsTheFirstLineStop) {
    for (const line_scan::Implementation& impl : line_scan::implementations()) {
        SCOPED_TRACE(impl.name);
        for (const std::size_t size :
             {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 127u, 128u, 129u}) {
            for (const char stop : {'\r', '\n', '\x1A'}) {
                for (std::size_t at = 0; at <= size; ++at) {
                    std::string bytes(size, 'a');
                    bytes += std::string(40, 'b');  // never looked at
                    if (at < size) {
                        bytes[at] = stop;
                        if (at + 1 < size) {
                            bytes[at + 1] = '\r';
                        }
                    }
                    EXPECT_EQ(impl.find_line_stop(bytes.data(), size), at)
                        << size << " bytes, stop " << int{stop} << " at " << at;
                }
            }
        }
    }
}

}  // namespace
}  // namespace polyfold
