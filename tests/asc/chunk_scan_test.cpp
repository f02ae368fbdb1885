#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/header_scan.h"
#include "base/interrupt.h"
#include "base/run_error.h"
#include "tests/asc/split_texts.h"
#include "tests/support/pipeline.h"
#include "tests/support/temp_dir.h"

namespace polyfold {

namespace support {
void PrintTo(const PassedHeader& h, std::ostream* os) {
    *os << "{\"" << h.name << "\", line " << h.line << ", offset " << h.offset << ", " << h.vertices
        << ", " << h.faces << "}";
}
void PrintTo(const HeaderPass& p, std::ostream* os) {
    *os << "{";
    for (const PassedHeader& h : p.headers) {
        PrintTo(h, os);
        *os << " ";
    }
    *os << "finding ";
    polyfold::PrintTo(p.finding, os);
    *os << "}";
}
}  // namespace support

namespace {

using support::TempDir;

using support::header_pass_cut_at;
using support::header_pass_in_chunks;
using support::HeaderPass;
using support::PassedHeader;
using support::plain_header_pass;

const std::string kBox = "Named object: \"Box01\"";
const std::string kMesh = "Tri-mesh, Vertices: 8     Faces: 12";

// Texts for what a chunk cannot know from its own lines: header lines right
// behind each other (whether the first of a chunk is a consumed candidate),
// and, leniently, empty lines and candidates that are headers themselves.
std::vector<split_texts::Text> boundary_texts() {
    const std::string blanks(40, '\n');
    return {
        {"a run of header lines", kBox + "\r\nNamed object: \"A\"\r\nNamed object: \"B\"\r\n" +
                                      "Named object: \"C\"\r\n" + kMesh + "\r\nx\r\n" + kBox +
                                      "\r\n" + kBox + "\r\n" + kMesh + "\r\n"},
        {"header lines that are also Tri-mesh lines",
         "Named object: \"T1\" Tri-mesh\nNamed object: \"T2\" Tri-mesh\nNamed object: \"T3\" "
         "Tri-mesh\n" +
             kMesh + "\n"},
        {"empty lines between, in any case",
         "named OBJECT: \"a\"\r\n\r\n  \r\n\t\r\nTRI-MESH, Vertices: 3\r\nNamed object: \"b\"\r\n" +
             blanks + kMesh + "\r\n"},
        {"a candidate that is a header",
         "Named Object: \"a\"\n\n\nNamed object: \"b\"\n\n" + kMesh +
             "\nNamed object: \"c\"\nNamed object: \"d\"\n" + "\n" + kMesh + "\n"},
        {"a header in front of a long run of empty lines",
         "v\r\n" + kBox + blanks + blanks + "Named object: \"x\" tri-mesh\r\n" + kMesh + "\r\n"},
        {"ways that part with one name and meet before it comes again",
         "Named object: \"Z\"\nNamed object: \"A\"\nNamed object: \"B\" Tri-mesh\n" + kMesh +
             "\nNamed object: \"Cam\"\nCamera\nNamed object: \"A\"\n" + kMesh + "\n"},
        {"lenient objects behind header lines, spelled and apart",
         "Named object: \"L1\"\nNamed object: \"A\"\n" + kMesh + "\nNamed Object: \"B\"\n\n" +
             kMesh + "\nNamed object: \"C\"\nNamed object: \"D\"\nNamed object: \"E\"\nTRI-MESH\n"},
        {"one name over and over", kBox + "\n" + kMesh + "\n" + kBox + "\n" + kMesh + "\n" + kBox +
                                       "\n" + kMesh + "\nNamed object: \"B\"\n" + kMesh + "\n" +
                                       kBox + "\n" + kMesh + "\n" + kBox + "\n" + kMesh + "\n"},
    };
}

std::vector<split_texts::Text> all_texts() {
    std::vector<split_texts::Text> all = split_texts::texts();
    for (split_texts::Text& t : boundary_texts()) {
        all.push_back(std::move(t));
    }
    return all;
}

// The pass over chunks finds what the plain pass finds, for every number of
// threads from 1 to 8 and every buffer size from 1 byte up: line ends,
// marks, names and Ctrl-Zs split between reads and between chunks. (The
// longer texts get the cuts at every byte below; a thread costs more than
// the scan of a text this small, so the table keeps to the short ones.)
TEST(ChunkScan, EveryThreadCountAndBufferSizeFindsWhatThePlainPassFinds) {
    TempDir dir;
    for (const split_texts::Text& t : all_texts()) {
        if (t.bytes.size() > 200) {
            continue;
        }
        SCOPED_TRACE(t.label);
        const std::string path = dir.write("chunks.asc", t.bytes);
        for (const bool lenient : {false, true}) {
            SCOPED_TRACE(lenient ? "lenient" : "strict");
            const HeaderPass expected = plain_header_pass(path, lenient);
            for (std::size_t buffer = 1; buffer <= t.bytes.size() + 1; ++buffer) {
                for (int threads = 1; threads <= 8; ++threads) {
                    ASSERT_EQ(header_pass_in_chunks(path, lenient, threads, buffer), expected)
                        << threads << " threads, buffer size " << buffer;
                }
            }
        }
    }
}

// Two chunks cut at every byte of every text, and three with the second cut
// a line and a bit behind the first: each chunk's first line is every line
// in turn, whatever stands in front of it.
TEST(ChunkScan, CutsAtEveryByteFindWhatThePlainPassFinds) {
    TempDir dir;
    for (const split_texts::Text& t : all_texts()) {
        SCOPED_TRACE(t.label);
        const std::string path = dir.write("cut.asc", t.bytes);
        for (const bool lenient : {false, true}) {
            const HeaderPass expected = plain_header_pass(path, lenient);
            for (std::uint64_t cut = 1; cut < t.bytes.size(); ++cut) {
                ASSERT_EQ(header_pass_cut_at(path, lenient, {cut}, kReadSize), expected)
                    << "cut at " << cut << (lenient ? ", lenient" : "");
                ASSERT_EQ(header_pass_cut_at(path, lenient, {cut, cut + 23}, kReadSize), expected)
                    << "cuts at " << cut << " and " << cut + 23 << (lenient ? ", lenient" : "");
            }
        }
    }
}

// Every object of a run of one name is handed over, with its own line and
// counts, wherever the chunks are cut: none of them is lost at a cut, nor
// handed over twice.
TEST(ChunkScan, FollowersOfOneNameAreEachHandedOverAtEveryCut) {
    const std::string text = kBox + "\r\nTri-mesh, Vertices: 1 Faces: 2\r\n" + kBox +
                             "\r\nTri-mesh, Vertices: 3 Faces: 4\r\nNamed object: \"Cam\"\r\n" +
                             "Camera\r\n" + kBox + "\r\nTri-mesh, Vertices: 5 Faces: 6\r\n" + kBox +
                             "\r\n" + kBox + "\r\nTri-mesh, Vertices: 7 Faces: 8\r\n";
    TempDir dir;
    const std::string path = dir.write("followers.asc", text);
    const auto at = [&text](int n) {
        std::uint64_t offset = 0;
        for (int k = 1; k < n; ++k) {
            offset = text.find("\r\n", offset) + 2;
        }
        return offset;
    };
    // Strictly the header line of line 9 takes line 10 as its candidate;
    // leniently line 10 is the next header line.
    std::vector<PassedHeader> strict = {
        {"Box01", 2, at(2), 1, 2},
        {"Box01", 4, at(4), 3, 4},
        {"Box01", 8, at(8), 5, 6},
    };
    std::vector<PassedHeader> lenient = strict;
    lenient.push_back({"Box01", 11, at(11), 7, 8});
    ASSERT_EQ(plain_header_pass(path, false).headers, strict);
    ASSERT_EQ(plain_header_pass(path, true).headers, lenient);
    for (const bool lenient_pass : {false, true}) {
        const std::vector<PassedHeader>& expected = lenient_pass ? lenient : strict;
        for (std::uint64_t cut = 1; cut < text.size(); ++cut) {
            for (const std::vector<std::uint64_t>& cuts :
                 {std::vector<std::uint64_t>{cut}, std::vector<std::uint64_t>{cut, cut + 23},
                  std::vector<std::uint64_t>{cut, cut + 1, cut + 40, cut + 41}}) {
                ASSERT_EQ(header_pass_cut_at(path, lenient_pass, cuts, kReadSize).headers, expected)
                    << "cuts from " << cut << (lenient_pass ? ", lenient" : "");
            }
        }
    }
}

// Ctrl-C: a reader on a scanning thread stops without acting on it, and the
// pass ends as interrupted on the calling thread, once the threads stopped.
TEST(ChunkScan, CtrlCEndsThePassOnTheCallingThread) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += kBox + "\r\n" + kMesh + "\r\n";
    }
    const std::string path = dir.write("scene.asc", text);

    TextFile reader;
    ASSERT_TRUE(open_text_file(reader, path));
    CloseOnUnwind guard{reader};
    reader.on_scanning_thread = true;
    interrupt_pending = 1;
    try {
        end_of_text(reader);
        ADD_FAILURE() << "the read went on";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.status, kStatusInterrupted);
    }
    EXPECT_EQ(interrupt_pending.load(), 1) << "left for the main thread";

    // Cut into chunks or not (a file of fewer bytes than chunks is one).
    const std::string tiny = dir.write("tiny.asc", "ab\r\n");
    for (const std::string& scene : {path, tiny}) {
        interrupt_pending = 1;
        try {
            header_pass_in_chunks(scene, false, 8, 512);
            ADD_FAILURE() << "the pass went on";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.status, kStatusInterrupted);
        }
        EXPECT_EQ(interrupt_pending.load(), 0);
    }
}

TEST(ChunkScan, ThreadsFollowTheProcessorsAndTheFileSize) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    struct Case {
        std::uint64_t size;
        int processors;
        int threads;
    };
    const Case cases[] = {
        {300 * MiB, 1, 1},  {300 * MiB, 2, 2},  {300 * MiB, 3, 3}, {300 * MiB, 4, 4},
        {300 * MiB, 15, 8}, {300 * MiB, 64, 8}, {31 * MiB, 15, 1}, {32 * MiB, 15, 2},
        {64 * MiB, 15, 4},  {10 * MiB, 15, 1},  {0, 15, 1},        {48 * MiB, 4, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_threads_for(c.size, c.processors), c.threads)
            << c.size / MiB << " MiB, " << c.processors << " processors";
    }
}

}  // namespace
}  // namespace polyfold
