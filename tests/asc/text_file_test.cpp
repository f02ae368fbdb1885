#include "asc/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "tests/asc/split_texts.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;

// Every line of `bytes` up to the end of the text, with the offset at which
// each one starts.
struct Lines {
    // Parallel to offsets: text[i] starts at byte offsets[i].
    std::vector<std::string> text;
    std::vector<std::uint64_t> offsets;
};

// Opens, reads and closes the file in one go. The open is checked with EXPECT_TRUE because the
// ASSERT macros return without a value, which a function returning Lines cannot do.
Lines read_all(const std::string& path) {
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path));
    Lines lines;
    while (!end_of_text(file)) {
        // Asked before the read; afterwards it would give the start of the following line.
        lines.offsets.push_back(next_line_offset(file));
        lines.text.emplace_back(read_text_line(file));
        // Ends the loop if end_of_text never turns true. The texts given to read_all here have
        // four lines at most.
        if (lines.text.size() > 100000) {
            ADD_FAILURE() << "runaway reading";
            break;
        }
    }
    close_text_file(file);
    return lines;
}

// An empty lines vector means that the text has no line at all, unlike {""}, which is one empty
// line.
struct LineCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextFile, SplitsTheTextIntoLines) {
    const std::string x255(255, 'x');
    // A literal is broken after \x1A where a hex digit follows, since the escape would otherwise
    // swallow the d of "def". In "a\n\rb" the LF ends "a" and the CR then ends an empty line: the
    // two make one line end only in the order CR LF.
    const std::vector<LineCase> cases = {
        {"LF", "a\nbc\n", {"a", "bc"}},
        {"CR", "a\rbc\r", {"a", "bc"}},
        {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF is two line ends", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines", "\r\n\n\r", {"", "", ""}},
        {"no line end after the last line", "a\r\nlast", {"a", "last"}},
        {"empty file", "", {}},
        {"255 characters are kept", x255 + "\r\nn", {x255, "n"}},
        {"the 256th is cut", x255 + "y\r\nn", {x255, "n"}},
        {"a long line is one line", x255 + std::string(5000, 'y') + "\nn", {x255, "n"}},
        {"Ctrl-Z ends the text mid-line",
         "abc\x1A"
         "def\r\nghi\r\n",
         {"abc"}},
        {"Ctrl-Z at a line start", "a\r\n\x1A\r\nb", {"a"}},
        {"Ctrl-Z in the cut part",
         x255 + "yy\x1A"
                "zz\r\nb",
         {x255}},
        {"Ctrl-Z between CR and LF", "a\r\x1A\nb", {"a"}},
        {"a blank line keeps its blanks", "  \t\r\n", {"  \t"}},
    };
    TempDir dir;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(read_all(dir.write("lines.asc", c.bytes)).text, c.lines);
    }
}

TEST(TextFile, EveryReadFromTheEndOfTheTextOnGivesAnEmptyLine) {
    TempDir dir;
    // Three ways for the text to end: behind a line end, behind the last character, and at a
    // Ctrl-Z, whose following bytes must not show up as a line.
    for (const std::string bytes : {"only\r\n", "only",
                                    "only\x1A"
                                    "after\r\n"}) {
        TextFile file;
        ASSERT_TRUE(open_text_file(file, dir.write("end.asc", bytes)));
        EXPECT_FALSE(end_of_text(file));
        EXPECT_EQ(read_text_line(file), "only");
        // More than one round shows that a read at the end leaves the reader at the end.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(end_of_text(file));
            EXPECT_EQ(read_text_line(file), "");
        }
        // Only the first text is 6 bytes long, so its end is 4 + 2 = 6, behind the CR LF. For the
        // other two it is 4: the end of the file, or the Ctrl-Z itself, which is not passed.
        EXPECT_EQ(next_line_offset(file), 4u + (bytes.size() == 6 ? 2u : 0u));
        close_text_file(file);
        EXPECT_EQ(file.fd, -1);
    }
}

TEST(TextFile, OffsetsLeadBackToTheirLines) {
    TempDir dir;
    const std::string path = dir.write("offsets.asc", "first\r\nsecond\nthird\rfourth");
    const Lines lines = read_all(path);
    // "first" takes 5 bytes and its CR LF two, so the next line starts at 7; "second" with its LF
    // leads to 14, and "third" with its CR to 20.
    ASSERT_EQ(lines.offsets, (std::vector<std::uint64_t>{0, 7, 14, 20}));

    TextFile file;
    reopen_text_file(file, path);
    // 3 to 1 and 2 to 0 go back, while 1 to 2 seeks to where the previous read had already left
    // the reader.
    for (std::size_t i : {3u, 1u, 2u, 0u}) {
        seek_text_file(file, lines.offsets[i]);
        EXPECT_EQ(read_text_line(file), lines.text[i]);
    }
    seek_text_file(file, lines.offsets[1]);
    EXPECT_EQ(read_text_line(file), "second");
    EXPECT_EQ(read_text_line(file), "third");
    EXPECT_EQ(next_line_offset(file), 20u);
    close_text_file(file);
}

// The first read after opening fills kReadSize bytes; a CR as its last byte
// has its LF at the start of the next read, and the pair is one line end.
TEST(TextFile, CrLfSplitAcrossReadsIsOneLineEnd) {
    TempDir dir;
    std::string bytes(kReadSize - 1, 'a');
    bytes += "\r\nnext\r\n";
    const Lines lines = read_all(dir.write("boundary.asc", bytes));
    EXPECT_EQ(lines.text, (std::vector<std::string>{std::string(255, 'a'), "next"}));
    // The letters fill bytes 0 to kReadSize - 2, the CR is byte kReadSize - 1 and the LF byte
    // kReadSize, so the second line starts one further on.
    EXPECT_EQ(lines.offsets, (std::vector<std::uint64_t>{0, kReadSize + 1}));
}

// The counterpart of the split CR LF: the byte found after the refill is no LF, so it must stay as
// the first character of the next line.
TEST(TextFile, CrAtTheEndOfAReadFollowedByAnotherLine) {
    TempDir dir;
    std::string bytes(kReadSize - 1, 'a');
    bytes += "\rnext";
    EXPECT_EQ(read_all(dir.write("boundary.asc", bytes)).text,
              (std::vector<std::string>{std::string(255, 'a'), "next"}));
}

TEST(TextFile, LineAcrossReadsIsWhole) {
    TempDir dir;
    // The CR LF ends at kReadSize - 10, which leaves the digits 0 to 9 in the first read and
    // ABCDEF in the second.
    std::string bytes(kReadSize - 12, 'a');
    bytes += "\r\n0123456789ABCDEF\r\nz";
    const Lines lines = read_all(dir.write("across.asc", bytes));
    EXPECT_EQ(lines.text,
              (std::vector<std::string>{std::string(255, 'a'), "0123456789ABCDEF", "z"}));
    EXPECT_EQ(lines.offsets[1], kReadSize - 10);
}

// After a seek the first read is kSeekReadSize bytes only, so a pass that
// wants one line does not read a megabyte; the CR LF rule holds there too.
TEST(TextFile, AfterASeekTheFirstReadIsSmall) {
    TempDir dir;
    const std::uint64_t start = 1000;
    std::string bytes(start, '\n');
    bytes += std::string(kSeekReadSize - 1, 'b') + "\r\nnext\r\n";
    // Enough bytes behind the lines for the second read to come back full; close to the end of the
    // file, file.end would be smaller than the size asked for.
    bytes += std::string(3 * kReadSize, 'c');
    TextFile file;
    ASSERT_TRUE(open_text_file(file, dir.write("seek.asc", bytes)));
    seek_text_file(file, start);
    EXPECT_EQ(read_text_line(file), std::string(255, 'b'));
    // The CR ended the first read, so the refill that found its LF starts
    // right behind it and asks for twice as much.
    EXPECT_EQ(file.buffer_offset, start + kSeekReadSize);
    EXPECT_EQ(file.end, 2 * kSeekReadSize);
    EXPECT_EQ(read_text_line(file), "next");
    // The second buffer starts with the LF of the pair: 1 byte, 4 for "next" and 2 for its CR LF
    // make 7.
    EXPECT_EQ(next_line_offset(file), start + kSeekReadSize + 7);
    close_text_file(file);
}

TEST(TextFile, ReadSizeGrowsBackAfterASeek) {
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(open_text_file(file, dir.write("grow.asc", std::string(4 * kReadSize, '\n'))));
    seek_text_file(file, 0);
    std::vector<std::size_t> sizes;
    // Differs from the first buffer's offset, 0, so that buffer is recorded too.
    std::uint64_t last = 1;
    // end_of_text has to come first: it fills the buffer when needed, so buffer_offset and end
    // describe the new one below.
    while (!end_of_text(file)) {
        if (file.buffer_offset != last) {
            last = file.buffer_offset;
            sizes.push_back(file.end);
        }
        read_text_line(file);
    }
    close_text_file(file);
    // How often kSeekReadSize doubles to reach kReadSize; a ratio of 16, say, would give 4. Up to
    // this index sizes[k] is kSeekReadSize << k.
    std::size_t doublings = 0;
    while (kSeekReadSize << doublings < kReadSize) {
        ++doublings;
    }
    // Guards the index doublings + 1 below. The reads up to there take 3 * kReadSize -
    // kSeekReadSize bytes, less than the file's 4 * kReadSize, so the end of the file cuts none of
    // them short.
    ASSERT_GT(sizes.size(), doublings + 1);
    EXPECT_EQ(sizes[0], kSeekReadSize);
    EXPECT_EQ(sizes[1], 2 * kSeekReadSize);
    EXPECT_EQ(sizes[doublings - 1], kReadSize / 2);
    EXPECT_EQ(sizes[doublings], kReadSize);
    EXPECT_EQ(sizes[doublings + 1], kReadSize);
}

// A file that does not open is the caller's to report; errno says why.
TEST(TextFile, OpeningAMissingFileFailsWithItsErrno) {
    TempDir dir;
    TextFile file;
    // Cleared so that an ENOENT left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(open_text_file(file, dir.path() + "/missing.asc"));
    EXPECT_EQ(errno, ENOENT);
}

// A later pass that finds the file gone is a runtime error.
TEST(TextFile, ReopeningAMissingFileIsARuntimeError) {
    TempDir dir;
    TextFile file;
    try {
        reopen_text_file(file, dir.path() + "/missing.asc");
        FAIL() << "reopening a missing file must fail";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.status, ENOENT);
    }
}

// A directory opens for reading like a file and fails only when read, so the error surfaces in
// end_of_text, which has to look at the first byte.
TEST(TextFile, DirectoryFailsAtItsFirstRead) {
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(open_text_file(file, dir.path()));
    try {
        end_of_text(file);
        FAIL() << "reading a directory must fail";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.status, EISDIR);
        EXPECT_EQ(e.status, 21);
    }
    close_text_file(file);
}

// Read with every buffer size from 1 byte up, every text splits into the
// same lines at the same offsets: CR LF, marks and long lines split between
// reads change nothing.
TEST(TextFile, EveryBufferSizeGivesTheSameLines) {
    TempDir dir;
    split_texts::with_every_buffer_size(dir, [](const split_texts::Text& t, TextFile& file) {
        const std::vector<split_texts::Line> expected = split_texts::split(t.bytes);
        std::size_t n = 0;
        // The bound lets one surplus line in, which ASSERT_LT then reports, instead of reading on
        // without end. A failed ASSERT leaves only this lambda call, so the remaining buffer sizes
        // are still tried.
        for (; !end_of_text(file) && n <= expected.size(); ++n) {
            ASSERT_LT(n, expected.size());
            ASSERT_EQ(next_line_offset(file), expected[n].offset) << "line " << n + 1;
            ASSERT_EQ(read_text_line(file), expected[n].text) << "line " << n + 1;
        }
        // Catches a text that ended too early, which the loop alone would accept.
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(read_text_line(file), "");
    });
}

// skip_lines_without passes only lines without a stop byte within reach,
// and counts exactly the lines it passes, whatever the buffer size.
TEST(TextFile, SkippingPassesOnlyLinesWithoutAStopAndCountsThem) {
    TempDir dir;
    // The mark's first letter in its case or in both, and its j in both.
    for (const LineStops stops :
         {stops_for_mark("Named object: ", false), stops_for_mark("Named object: ", true),
          stops_for_mark("Named object: ", true, 8)}) {
        std::string trace = "stops ";
        trace += stops.first;
        trace += stops.second;
        trace += " within ";
        trace += std::to_string(stops.within);
        SCOPED_TRACE(trace);
        split_texts::with_every_buffer_size(dir, [&](const split_texts::Text& t, TextFile& file) {
            const std::vector<split_texts::Line> expected = split_texts::split(t.bytes);
            std::vector<bool> read(expected.size(), false);
            std::uint64_t n = 0;  // lines passed or read so far
            for (;;) {
                n += skip_lines_without(file, stops);
                ASSERT_LE(n, expected.size());
                if (end_of_text(file)) {
                    break;
                }
                ASSERT_LT(n, expected.size());
                ASSERT_EQ(next_line_offset(file), expected[n].offset) << "line " << n + 1;
                ASSERT_EQ(read_text_line(file), expected[n].text) << "line " << n + 1;
                read[n++] = true;
            }
            EXPECT_EQ(n, expected.size());
            const std::string stop_bytes{stops.first, stops.second};
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const std::string reach = expected[i].text.substr(0, stops.within);
                const bool has_stop = reach.find_first_of(stop_bytes) != std::string::npos;
                EXPECT_TRUE(read[i] || !has_stop) << "line " << i + 1 << " was passed over";
            }
        });
    }
}

}  // namespace
}  // namespace polyfold
