// polyfold with piped standard streams: the transcript renderer's exact text,
// standard error and the exit status.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

constexpr int kBannerLines = 5;

// The banner's wording is the program's own; its shape is fixed: five
// non-empty lines within 80 columns, the first naming what is converted.
void expect_banner(const std::vector<std::string>& banner) {
    ASSERT_EQ(banner.size(), static_cast<std::size_t>(kBannerLines));
    EXPECT_NE(banner[0].find("3D Studio ASCII"), std::string::npos) << banner[0];
    for (const std::string& line : banner) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), 79u) << line;
    }
}

struct Transcript {
    std::vector<std::string> banner;
    std::string rest;                  // everything behind the banner
    std::vector<long long> memory_kb;  // the numbers of "Memory available: " lines
};

// Splits off the banner and replaces the free-memory number, which depends
// on the machine, by <KB>.
Transcript split(const std::string& out) {
    Transcript t;
    std::size_t pos = 0;
    for (int i = 0; i < kBannerLines && pos < out.size(); ++i) {
        const std::size_t end = out.find('\n', pos);
        if (end == std::string::npos) {
            break;
        }
        t.banner.push_back(out.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string rest = out.substr(pos);
    static const std::regex memory("Memory available: ([0-9]+) KBytes");
    for (std::sregex_iterator it(rest.begin(), rest.end(), memory), end; it != end; ++it) {
        t.memory_kb.push_back(std::stoll((*it)[1]));
    }
    t.rest = std::regex_replace(rest, memory, "Memory available: <KB> KBytes");
    return t;
}

std::string usage_block() {
    std::string text = "\nERROR: Parameter missing!\n";
    for (const std::string& line : usage_lines()) {
        text += line + "\n";
    }
    return text;
}

std::string opening(const std::string& file) {
    return "\n" + transcript_line("Converting file " + file);
}

const std::string kMemoryLine = "Memory available: <KB> KBytes\n";

// The sample scene's table, directly below the memory line (the scan's gauge
// redraws left the cursor on that line's row), and the empty row below it.
std::string sample_table() {
    return kRule + "\n" + kTableHeading + "\n" + kTableSeparator + "\n" +
           table_row("Box01", 8, 12) + "\n" + table_row("Front Wall", 4, 2) + "\n" +
           table_row("Pyramid", 5, 6) + "\n" + transcript_line(kRule);
}

std::string sample_up_to_table() {
    return opening("scene.asc") + kMemoryLine + sample_table();
}

std::string dialogue(const std::string& echoed_name, char answer) {
    return transcript_line(kNamePrompt + echoed_name) + kNormalsPrompt + answer + "\n";
}

std::string not_found(const std::string& name) {
    return "\n" + transcript_line("ERROR: Object with name " + name + " not found!");
}

const std::string kNoAnswer = kNormalsPrompt + "\nERROR: No answer to the question!\n";

// The conversion lines after the answer; " done" at column 30 (24 for the
// release line plus seven blanks), so every "done" starts at column 31.
std::string conversion(const std::string& base, bool normals) {
    std::string text = "\nReading vertices and faces... done\n";
    if (normals) {
        text += "Calculating normals...        done\n";
    }
    const std::string creating = "Creating file " + base + ".qmx...";
    // A message that already reaches column 30 is not padded, and the
    // transcript ignores the move back: " done" follows the whole message.
    text += (creating.size() >= 29 ? creating + " done" : at_column(creating, 30, " done")) + "\n";
    text += "Deallocating memory...        done\n";
    return text;
}

const std::string kName64 = std::string(60, 'n') + ".asc";  // 64 characters

enum class Fixture { none, sample, no_mesh };

struct TranscriptCase {
    const char* label;
    Fixture fixture;
    std::string file_name;  // where the fixture goes
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string expected;     // behind the banner, <KB> for the free memory
    std::string output_file;  // must exist after the run ("" : none checked)
    std::string absent_file;  // must not exist after the run
};

void PrintTo(const TranscriptCase& c, std::ostream* os) {
    *os << c.label;
}

const std::string kNoMeshScene =
    "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n\r\n"
    "Named object: \"Omni01\"\r\nDirect light\r\n"
    "Position:  X: 0.000000 Y: -500.000000 Z: 300.000000\r\n";

std::vector<TranscriptCase> transcript_cases() {
    const std::string no_mesh = " may not be correct .asc file or some data are missing";
    return {
        {"NoArguments", Fixture::none, "", {}, "", 1, usage_block(), "", ""},
        {"SixArguments",
         Fixture::sample,
         "scene.asc",
         {"scene.asc", "1", "2", "3", "4", "5"},
         "",
         1,
         usage_block(),
         "",
         "scene.qmx"},
        {"FiveArgumentsAreAccepted",
         Fixture::none,
         "",
         {"nofile.asc", "1", "2", "3", "4"},
         "",
         1,
         opening("nofile.asc") + "ERROR: File nofile.asc not found!\n",
         "",
         ""},
        {"MissingFile",
         Fixture::none,
         "",
         {"nofile.asc"},
         "",
         1,
         opening("nofile.asc") + "ERROR: File nofile.asc not found!\n",
         "",
         ""},
        // "Converting file " and the name fill the line to column 80: the wrap
        // is a line end, and the line end after it leaves an empty line.
        {"MissingFileOf64Characters",
         Fixture::none,
         "",
         {kName64},
         "",
         1,
         opening(kName64) + transcript_line("ERROR: File " + kName64 + " not found!"),
         "",
         ""},
        {"HelpBehindDashDashIsAFileName",
         Fixture::none,
         "",
         {"--", "--help"},
         "",
         1,
         opening("--help") + "ERROR: File --help not found!\n",
         "",
         ""},
        {"NoTriMeshObject",
         Fixture::no_mesh,
         "light.asc",
         {"light.asc"},
         "",
         1,
         opening("light.asc") + kMemoryLine + "File light.asc" + no_mesh + "\n",
         "",
         ""},
        {"NoTriMeshObjectWithNameOf64Characters",
         Fixture::no_mesh,
         kName64,
         {kName64},
         "",
         1,
         opening(kName64) + kMemoryLine + transcript_line("File " + kName64 + no_mesh),
         "",
         ""},
        {"SampleWithNormals",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01\ny",
         0,
         sample_up_to_table() + dialogue("Box01", 'Y') + conversion("scene", true),
         "scene.qmx",
         ""},
        {"SampleWithoutNormalsEchoesUpperCaseN",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01\nn",
         0,
         sample_up_to_table() + dialogue("Box01", 'N') + conversion("scene", false),
         "scene.qmx",
         ""},
        {"NameWithBlank",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Front Wall\nN",
         0,
         sample_up_to_table() + dialogue("Front Wall", 'N') + conversion("scene", false),
         "scene.qmx",
         ""},
        // Other keys, a cursor key (0 and a scan code) among them, are ignored.
        {"KeysBeforeTheAnswerAreIgnored",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01\nxq1\x1b[A\x1bOB y",
         0,
         sample_up_to_table() + dialogue("Box01", 'Y') + conversion("scene", true),
         "scene.qmx",
         ""},
        // Esc drops the line typed so far, Backspace (127 or 8) one character,
        // CR is Enter; the transcript shows the finished line only.
        {"LineEditing",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Qz\x1b"
         "Boxx\x7f"
         "02\x08"
         "1\rn",
         0,
         sample_up_to_table() + dialogue("Box01", 'N') + conversion("scene", false),
         "scene.qmx",
         ""},
        // A message of 30 characters: " done" still goes to column 30, which
        // the transcript cannot go back to.
        {"LongBaseName",
         Fixture::sample,
         "scene0001.asc",
         {"scene0001.asc"},
         "Pyramid\nN",
         0,
         opening("scene0001.asc") + kMemoryLine + sample_table() + dialogue("Pyramid", 'N') +
             conversion("scene0001", false),
         "scene0001.qmx",
         ""},
        {"NameOfEightCharacters",
         Fixture::sample,
         "scene001.asc",
         {"scene001.asc"},
         "Pyramid\nN",
         0,
         opening("scene001.asc") + kMemoryLine + sample_table() + dialogue("Pyramid", 'N') +
             conversion("scene001", false),
         "scene001.qmx",
         ""},
        {"WrongCase",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "box01\ny",
         1,
         sample_up_to_table() + dialogue("box01", 'Y') + not_found("box01"),
         "",
         "scene.qmx"},
        {"TrailingBlank",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01 \nN",
         1,
         sample_up_to_table() + dialogue("Box01 ", 'N') + not_found("Box01 "),
         "",
         "scene.qmx"},
        // 130 typed characters: the line holds the first 126.
        {"LineHoldsAtMost126Characters",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         std::string(126, 'a') + "bcde\nN",
         1,
         sample_up_to_table() + dialogue(std::string(126, 'a'), 'N') +
             not_found(std::string(126, 'a')),
         "",
         "scene.qmx"},
        {"EndOfInputAtTheNormalsQuestion",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01\n",
         1,
         sample_up_to_table() + transcript_line(kNamePrompt + "Box01") + kNoAnswer,
         "",
         "scene.qmx"},
        // The end of input ends the typed line as Enter would.
        {"EndOfInputAtTheNamePrompt",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "Box01",
         1,
         sample_up_to_table() + transcript_line(kNamePrompt + "Box01") + kNoAnswer,
         "",
         "scene.qmx"},
        {"NoInputAtAll",
         Fixture::sample,
         "scene.asc",
         {"scene.asc"},
         "",
         1,
         sample_up_to_table() + transcript_line(kNamePrompt) + kNoAnswer,
         "",
         "scene.qmx"},
    };
}

// What a status-1 ending copies to standard error: the transcript's lines
// from the first that starts with "ERROR" or "File " to the end, each
// message whole rather than cut into 80-column pieces.
std::string error_copy(const std::string& transcript) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = transcript.find('\n', pos)) != std::string::npos;
         pos = end + 1) {
        lines.push_back(transcript.substr(pos, end - pos));
    }
    std::string copy;
    bool copying = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        copying = copying || lines[i].starts_with("ERROR") || lines[i].starts_with("File ");
        if (!copying) {
            continue;
        }
        std::string message = lines[i];
        while (lines[i].size() == 80 && i + 1 < lines.size()) {
            message += lines[++i];
        }
        copy += message + "\n";
    }
    return copy;
}

class TranscriptRun : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(TranscriptRun, ShowsExactTextAndStatus) {
    const TranscriptCase& c = GetParam();
    ScratchDir dir;
    switch (c.fixture) {
        case Fixture::none:
            break;
        case Fixture::sample:
            dir.copy_sample(c.file_name);
            break;
        case Fixture::no_mesh:
            dir.write(c.file_name, kNoMeshScene);
            break;
    }
    const ProcessResult r = run_polyfold(c.args, dir.path(), c.input);
    ASSERT_FALSE(r.timed_out) << "polyfold did not end; output so far:\n" << r.out;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "escape sequence in the transcript";
    const Transcript t = split(r.out);
    EXPECT_EQ(r.err, c.status == 1 ? error_copy(c.expected) : "");
    expect_banner(t.banner);
    EXPECT_EQ(t.rest, c.expected);
    if (!c.output_file.empty()) {
        EXPECT_TRUE(dir.exists(c.output_file));
    }
    if (!c.absent_file.empty()) {
        EXPECT_FALSE(dir.exists(c.absent_file));
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, TranscriptRun, ::testing::ValuesIn(transcript_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The sample's Box01: 8 vertices and 12 faces, so 24 + 24*8 + 24*12 bytes,
// with the header of the default settings.
TEST(E2ETranscript, SampleRunWritesBox01File) {
    for (const char* input : {"Box01\ny", "Box01\nn"}) {
        SCOPED_TRACE(input);
        ScratchDir dir;
        dir.copy_sample();
        const ProcessResult r = run_polyfold({"scene.asc"}, dir.path(), input);
        ASSERT_EQ(r.status, 0);
        const auto bytes = dir.read("scene.qmx");
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), 504u);
        const std::string header(
            "\x0A"
            "Box01    "
            "\x0E\x00\x08\x00\x0C\x00"
            "\x00\x01\x00\x00"
            "\x00\x02\x00\x00",
            24);
        EXPECT_EQ(bytes->substr(0, 24), header);
    }
}

TEST(E2ETranscript, HelpPrintsTheHelpTextOnly) {
    ScratchDir dir;
    const ProcessResult r = run_polyfold({"--help"}, dir.path(), "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    // No banner, no ERROR line, no clearing.
    EXPECT_TRUE(r.out.starts_with("Usage: polyfold [OPTIONS] FILE ")) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST(E2ETranscript, VersionPrintsOneLine) {
    ScratchDir dir;
    const ProcessResult r = run_polyfold({"--version"}, dir.path(), "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex("polyfold [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
        << r.out;
    EXPECT_EQ(r.err, "");
}

// A directory opens but cannot be read: the runtime error report with the
// system's error number (EISDIR) on standard error, and that number as status.
TEST(E2ETranscript, DirectoryAsInputIsRuntimeError21) {
    struct Case {
        std::string name;
        std::string report;  // the file name as the report shows it
    };
    const Case cases[] = {
        {"folder.asc", "folder.asc"},
        // Control bytes of the name show as their glyphs, on the screen and in
        // the report: ← for ESC, ◙ for a line feed.
        {"x\x1b[2J\ny.asc", "x\xe2\x86\x90[2J\xe2\x97\x99y.asc"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::filesystem::create_directory(dir.file(c.name));
        const ProcessResult r = run_polyfold({c.name}, dir.path(), "");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 21);
        EXPECT_EQ(r.err, "Runtime error 21: Is a directory (reading " + c.report + ")\n");
        const Transcript t = split(r.out);
        expect_banner(t.banner);
        EXPECT_EQ(t.rest, opening(c.report) + kMemoryLine);  // the screen shows the same glyphs
    }
}

// Under a small address-space limit an object of millions of vertices cannot
// be held: the runtime error report for memory, status 203, and no file.
TEST(E2ETranscript, OutOfMemoryIsRuntimeError203) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    constexpr std::uint64_t kLimit = std::uint64_t{64} << 20;
    ScratchDir dir;
    std::string scene = "Named object: \"Big\"\nTri-mesh, Vertices: 1 Faces: 1\nVertex list:\n";
    const std::string vertex = "X: 1 Y: 2 Z: 3\n";  // no end marker: the reading goes on
    scene.reserve(scene.size() + vertex.size() * 2'500'000);
    for (int i = 0; i < 2'500'000; ++i) {
        scene += vertex;
    }
    dir.write("big.asc", scene);
    const ProcessResult r = run_polyfold({"big.asc"}, dir.path(), "Big\nN", kLimit);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 203);
    // The system refused an allocation (the records cost more than the
    // accounted bytes, so that comes before the measured amount is used up).
    EXPECT_EQ(r.err, "Runtime error 203: out of memory for a record\n");
    const Transcript t = split(r.out);
    // The progress line is ended before the report.
    EXPECT_TRUE(t.rest.ends_with("\nReading vertices and faces...\n")) << t.rest;
    // The free memory shown cannot exceed the address-space limit.
    ASSERT_EQ(t.memory_kb.size(), 1u);
    EXPECT_LE(t.memory_kb[0], static_cast<long long>(kLimit / 1024));
    EXPECT_FALSE(dir.exists("big.qmx"));
}

}  // namespace
}  // namespace polyfold::e2e
