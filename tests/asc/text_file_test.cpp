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
    std::vector<std::string> text;
    std::vector<std::uint64_t> offsets;
};

Lines read_all(const std::string& path) {
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path));
    Lines lines;
    while (!end_of_text(file)) {
        lines.offsets.push_back(next_line_offset(file));
        lines.text.emplace_back(read_text_line(file));
        if (lines.text.size() > 100000) {
            ADD_FAILURE() << "runaway reading";
            break;
        }
    }
    close_text_file(file);
    return lines;
}

struct LineCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextFile, SplitsTheTextIntoLines) {
    const std::string x255(255, 'x');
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
    for (const std::string bytes : {"only\r\n", "only",
                                    "only\x1A"
                                    "after\r\n"}) {
        TextFile file;
        ASSERT_TRUE(open_text_file(file, dir.write("end.asc", bytes)));
        EXPECT_FALSE(end_of_text(file));
        EXPECT_EQ(read_text_line(file), "only");
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(end_of_text(file));
            EXPECT_EQ(read_text_line(file), "");
        }
        EXPECT_EQ(next_line_offset(file), 4u + (bytes.size() == 6 ? 2u : 0u));
        close_text_file(file);
        EXPECT_EQ(file.fd, -1);
    }
}

TEST(TextFile, OffsetsLeadBackToTheirLines) {
    TempDir dir;
    const std::string path = dir.write("offsets.asc", "first\r\nsecond\nthird\rfourth");
    const Lines lines = read_all(path);
    ASSERT_EQ(lines.offsets, (std::vector<std::uint64_t>{0, 7, 14, 20}));

    TextFile file;
    reopen_text_file(file, path);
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
    EXPECT_EQ(lines.offsets, (std::vector<std::uint64_t>{0, kReadSize + 1}));
}

TEST(TextFile, CrAtTheEndOfAReadFollowedByAnotherLine) {
    TempDir dir;
    std::string bytes(kReadSize - 1, 'a');
    bytes += "\rnext";
    EXPECT_EQ(read_all(dir.write("boundary.asc", bytes)).text,
              (std::vector<std::string>{std::string(255, 'a'), "next"}));
}

TEST(TextFile, LineAcrossReadsIsWhole) {
    TempDir dir;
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
    EXPECT_EQ(next_line_offset(file), start + kSeekReadSize + 7);
    close_text_file(file);
}

TEST(TextFile, ReadSizeGrowsBackAfterASeek) {
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(open_text_file(file, dir.write("grow.asc", std::string(4 * kReadSize, '\n'))));
    seek_text_file(file, 0);
    std::vector<std::size_t> sizes;
    std::uint64_t last = 1;
    while (!end_of_text(file)) {
        if (file.buffer_offset != last) {
            last = file.buffer_offset;
            sizes.push_back(file.end);
        }
        read_text_line(file);
    }
    close_text_file(file);
    ASSERT_GE(sizes.size(), 6u);
    EXPECT_EQ(sizes[0], kSeekReadSize);
    EXPECT_EQ(sizes[1], 2 * kSeekReadSize);
    EXPECT_EQ(sizes[5], kReadSize);
}

// A file that does not open is the caller's to report; errno says why.
TEST(TextFile, OpeningAMissingFileFailsWithItsErrno) {
    TempDir dir;
    TextFile file;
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
    for (const split_texts::Text& t : split_texts::texts()) {
        SCOPED_TRACE(t.label);
        const std::string path = dir.write("split.asc", t.bytes);
        const std::vector<split_texts::Line> expected = split_texts::split(t.bytes);
        for (std::size_t size = 1; size <= t.bytes.size() + 1; ++size) {
            SCOPED_TRACE("buffer size " + std::to_string(size));
            TextFile file;
            file.read_limit = size;
            ASSERT_TRUE(open_text_file(file, path));
            std::size_t n = 0;
            for (; !end_of_text(file) && n <= expected.size(); ++n) {
                ASSERT_LT(n, expected.size());
                ASSERT_EQ(next_line_offset(file), expected[n].offset) << "line " << n + 1;
                ASSERT_EQ(read_text_line(file), expected[n].text) << "line " << n + 1;
            }
            EXPECT_EQ(n, expected.size());
            EXPECT_EQ(read_text_line(file), "");
            close_text_file(file);
        }
    }
}

TEST(LineScan, EveryImplementationFindsTheFirstLineStop) {
    for (const line_scan::Implementation& impl : line_scan::implementations()) {
        SCOPED_TRACE(impl.name);
        for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 100u}) {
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

struct DigitCase {
    std::string line;
    std::size_t start;
    std::int32_t value;
    std::size_t end;
};

TEST(DigitRun, ReadsTheLongestRunWithinTheLine) {
    const std::vector<DigitCase> cases = {
        {"123abc", 0, 123, 3},
        {"x:45", 2, 45, 4},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"12", 2, 0, 2},
        {"-7", 0, 0, 0},
        {"0", 0, 0, 1},
        {"2147483647", 0, 2147483647, 10},
        {"2147483648", 0, 0, 10},
        {"99999999999999999999999 1", 0, 0, 23},
        {"0000000000002147483647", 0, 2147483647, 22},
        {"4294967296", 0, 0, 10},
        {"12.75", 0, 12, 2},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::size_t pos = c.start;
        EXPECT_EQ(digit_run(c.line, pos), c.value);
        EXPECT_EQ(pos, c.end);
    }
}

}  // namespace
}  // namespace polyfold
