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
    t.rest = mask_free_memory(rest);
    return t;
}

std::string usage_block() {
    std::string text = "\nERROR: Parameter missing!\n";
    for (const std::string& line : usage_lines()) {
        text += line + "\n";
    }
    return text;
}

// The error line for a name of at most 45 characters.
std::string not_found(const std::string& name) {
    return "\nERROR: Object with name " + name + " not found!\n";
}

const std::string kNoAnswer = kNormalsPrompt + "\nERROR: No answer to the question!\n";

const std::string kCreatingScene = "Creating file scene.qmx...    done";

enum class Fixture { none, sample, no_mesh };

struct TranscriptCase {
    const char* label;
    Fixture fixture = Fixture::none;
    std::string file_name{};  // where the fixture goes
    std::vector<std::string> args{};
    std::string input{};
    int status = 0;
    std::string expected;       // behind the banner, <KB> for the free memory
    std::string output_file{};  // must exist after the run ("" : none checked)
    std::string absent_file{};  // must not exist after the run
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
        {.label = "NoArguments", .status = 1, .expected = usage_block()},
        {.label = "SixArguments",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc", "1", "2", "3", "4", "5"},
         .status = 1,
         .expected = usage_block(),
         .absent_file = "scene.qmx"},
        {.label = "FiveArgumentsAreAccepted",
         .args = {"nofile.asc", "1", "2", "3", "4"},
         .status = 1,
         .expected = opening_lines("nofile.asc") + "ERROR: File nofile.asc not found!\n"},
        {.label = "MissingFile",
         .args = {"nofile.asc"},
         .status = 1,
         .expected = opening_lines("nofile.asc") + "ERROR: File nofile.asc not found!\n"},
        // "Converting file " and the name fill the line to column 80: the wrap
        // is a line end, and the line end after it leaves an empty line.
        {.label = "MissingFileOf64Characters",
         .args = {kName64},
         .status = 1,
         .expected =
             "\nConverting file " + kName64 + "\n\nERROR: File " + kName64 + " not\n found!\n"},
        {.label = "HelpBehindDashDashIsAFileName",
         .args = {"--", "--help"},
         .status = 1,
         .expected = opening_lines("--help") + "ERROR: File --help not found!\n"},
        {.label = "NoTriMeshObject",
         .fixture = Fixture::no_mesh,
         .file_name = "light.asc",
         .args = {"light.asc"},
         .status = 1,
         .expected = opening_lines("light.asc") + kMemoryLine + "File light.asc" + no_mesh + "\n"},
        {.label = "NoTriMeshObjectWithNameOf64Characters",
         .fixture = Fixture::no_mesh,
         .file_name = kName64,
         .args = {kName64},
         .status = 1,
         .expected = "\nConverting file " + kName64 + "\n\n" + kMemoryLine + "File " + kName64 +
                     " may not be\n correct .asc file or some data are missing\n"},
        {.label = "SampleWithNormals",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01\ny",
         .status = 0,
         .expected = sample_up_to_table() + answer_lines("Box01", 'Y') +
                     conversion_lines(kCreatingScene, true),
         .output_file = "scene.qmx"},
        {.label = "SampleWithoutNormalsEchoesUpperCaseN",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01\nn",
         .status = 0,
         .expected = sample_up_to_table() + answer_lines("Box01", 'N') +
                     conversion_lines(kCreatingScene, false),
         .output_file = "scene.qmx"},
        {.label = "NameWithBlank",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Front Wall\nN",
         .status = 0,
         .expected = sample_up_to_table() + answer_lines("Front Wall", 'N') +
                     conversion_lines(kCreatingScene, false),
         .output_file = "scene.qmx"},
        // Other keys, a cursor key (0 and a scan code) among them, are ignored.
        {.label = "KeysBeforeTheAnswerAreIgnored",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01\nxq1\x1b[A\x1bOB y",
         .status = 0,
         .expected = sample_up_to_table() + answer_lines("Box01", 'Y') +
                     conversion_lines(kCreatingScene, true),
         .output_file = "scene.qmx"},
        // Esc drops the line typed so far, Backspace (127 or 8) one character,
        // CR is Enter; the transcript shows the finished line only.
        {.label = "LineEditing",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Qz\x1b"
                  "Boxx\x7f"
                  "02\x08"
                  "1\rn",
         .status = 0,
         .expected = sample_up_to_table() + answer_lines("Box01", 'N') +
                     conversion_lines(kCreatingScene, false),
         .output_file = "scene.qmx"},
        // A message of 30 characters: " done" still goes to column 30, which
        // the transcript cannot go back to, so it follows the whole message.
        {.label = "LongBaseName",
         .fixture = Fixture::sample,
         .file_name = "scene0001.asc",
         .args = {"scene0001.asc"},
         .input = "Pyramid\nN",
         .status = 0,
         .expected = opening_lines("scene0001.asc") + kMemoryLine + sample_table_lines() +
                     answer_lines("Pyramid", 'N') +
                     conversion_lines("Creating file scene0001.qmx... done", false),
         .output_file = "scene0001.qmx"},
        {.label = "NameOfEightCharacters",
         .fixture = Fixture::sample,
         .file_name = "scene001.asc",
         .args = {"scene001.asc"},
         .input = "Pyramid\nN",
         .status = 0,
         .expected = opening_lines("scene001.asc") + kMemoryLine + sample_table_lines() +
                     answer_lines("Pyramid", 'N') +
                     conversion_lines("Creating file scene001.qmx... done", false),
         .output_file = "scene001.qmx"},
        {.label = "WrongCase",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "box01\ny",
         .status = 1,
         .expected = sample_up_to_table() + answer_lines("box01", 'Y') + not_found("box01"),
         .absent_file = "scene.qmx"},
        {.label = "TrailingBlank",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01 \nN",
         .status = 1,
         .expected = sample_up_to_table() + answer_lines("Box01 ", 'N') + not_found("Box01 "),
         .absent_file = "scene.qmx"},
        // 130 typed characters: the line holds the first 126. Its echo and
        // the error line take three lines of 80 columns each.
        {.label = "LineHoldsAtMost126Characters",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = std::string(126, 'a') + "bcde\nN",
         .status = 1,
         .expected = sample_up_to_table() + kNamePrompt + std::string(41, 'a') + "\n" +
                     std::string(80, 'a') + "\n" + std::string(5, 'a') + "\n" + kNormalsPrompt +
                     "N\n\nERROR: Object with name " + std::string(56, 'a') + "\n" +
                     std::string(70, 'a') + " not found\n!\n",
         .absent_file = "scene.qmx"},
        {.label = "EndOfInputAtTheNormalsQuestion",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01\n",
         .status = 1,
         .expected = sample_up_to_table() + kNamePrompt + "Box01\n" + kNoAnswer,
         .absent_file = "scene.qmx"},
        // The end of input ends the typed line as Enter would.
        {.label = "EndOfInputAtTheNamePrompt",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .input = "Box01",
         .status = 1,
         .expected = sample_up_to_table() + kNamePrompt + "Box01\n" + kNoAnswer,
         .absent_file = "scene.qmx"},
        {.label = "NoInputAtAll",
         .fixture = Fixture::sample,
         .file_name = "scene.asc",
         .args = {"scene.asc"},
         .status = 1,
         .expected = sample_up_to_table() + kNamePrompt + "\n" + kNoAnswer,
         .absent_file = "scene.qmx"},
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

TEST_P(TranscriptRun, ShowsTheExactTranscript) {
    const TranscriptCase& c = GetParam();
    TempDir dir;
    switch (c.fixture) {
        case Fixture::none:
            break;
        case Fixture::sample:
            copy_sample(dir, c.file_name);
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
        TempDir dir;
        copy_sample(dir);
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
    TempDir dir;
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
    TempDir dir;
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
        TempDir dir;
        std::filesystem::create_directory(dir.file(c.name));
        const ProcessResult r = run_polyfold({c.name}, dir.path(), "");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 21);
        EXPECT_EQ(r.err, "Runtime error 21: Is a directory (reading " + c.report + ")\n");
        const Transcript t = split(r.out);
        expect_banner(t.banner);
        EXPECT_EQ(t.rest,
                  opening_lines(c.report) + kMemoryLine);  // the screen shows the same glyphs
    }
}

// Under a small address-space limit an object of millions of vertices cannot
// be held: the runtime error report for memory, status 203, and no file.
TEST(E2ETranscript, OutOfMemoryIsRuntimeError203) {
#ifdef POLYFOLD_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    constexpr std::uint64_t kLimit = std::uint64_t{64} << 20;
    TempDir dir;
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
