// libFuzzer target: a whole run of the sample scene with fuzzed numeric
// arguments and fuzzed keys, through the real argument conversion and the
// dialogue, on a test console whose output is checked against its screen
// model (on the model terminal of tests/support for the terminal renderer). Build with clang: cmake
// -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPOLYFOLD_FUZZ=ON, then
// ./build-fuzz/polyfold_dialogue_fuzz fuzz/corpus/dialogue -max_total_time=60.
//
// An input is
//   byte 0       the run's shape: (byte 0 & 7) % 7 numeric arguments behind
//                the scene file (5: one argument too many), 6: no argument
//                at all; bit 3 the terminal renderer (else the transcript);
//                bit 4 keys as if from a terminal; bit 5 output as if to a
//                terminal; bits 6-7 the screen's rows (8, 9, 25 or 60);
//   byte 1       the options before the scene file, of those that name no
//                path: bit 0 --normals, bit 1 --no-normals, bit 2 --lenient,
//                bit 6 --no-centre, bit 3 --object, bit 4 --multiply, bit 5
//                --threads and bit 7 --line, each of these four with the
//                next NUL-ended value;
//   then         the option values and each numeric argument, ended by a
//                NUL byte;
//   the rest     the keys typed, NUL bytes included.
// The scene file is always the copy of examples/scene.asc in a private
// folder made at the first run, and the mesh file goes only there: nothing of the
// input names a path. The keys come from a file in memory, which poll finds
// ready at once, so the pause that tells a lone Esc at a terminal never waits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/run_error.h"
#include "console/console.h"
#include "console/console_testing.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/settings.h"
#include "tests/support/model_terminal.h"
#include "tests/support/scene_text.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace polyfold;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "dialogue fuzz: %s\n", what.c_str());
    std::abort();
}

// The private folder with the scene in it, made at the first run and
// removed with everything in it when the process ends.
struct SceneFolder {
    support::TempDir dir;
    SceneFolder() { dir.write("scene.asc", support::sample_scene()); }
};

const support::TempDir& scene_folder() {
    static const SceneFolder folder;
    return folder.dir;
}

// The sample's objects: a finished run wrote one of them.
struct SampleObject {
    const char* stored_name;  // the header's nine name characters
    int vertices, faces;
};
constexpr SampleObject kObjects[] = {
    {"Box01    ", 8, 12}, {"Front Wal", 4, 2}, {"Pyramid  ", 5, 6}};

// ---------------------------------------------------------------------------
// The arguments: the conversion rules done over again another way (digits
// checked first, the length of the number bounding it), for comparison.

std::int32_t expected_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i++] == '-';
    }
    const bool hex = i < text.size() && text[i] == '$';
    std::string digits(text.substr(hex ? i + 1 : i));
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) {
        return 0;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) {
        return 0;
    }
    if (hex) {
        if (digits.size() > 8) {
            return 0;
        }
        auto bits = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        return static_cast<std::int32_t>(negative ? 0U - bits : bits);
    }
    if (digits.size() > 10) {
        return 0;
    }
    const long long value = negative ? -std::stoll(digits) : std::stoll(digits);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<std::int32_t>(value);
}

void check_settings(const Options& options, int count, const char* const* args) {
    const auto number = [&](int i) { return i < count ? expected_number(args[i]) : 0; };
    const auto or_default = [](std::int32_t value, std::int32_t fallback) {
        return value != 0 ? value : fallback;
    };
    const ConversionSettings got = build_settings(options);
    if (got.normal_size != or_default(static_cast<std::int16_t>(number(1)), 256) ||
        got.eye_distance != or_default(number(2), 256) ||
        got.z_offset != or_default(number(3), 512) ||
        got.scale != or_default(static_cast<std::int16_t>(number(4)), 1)) {
        fail("the settings differ from the conversion rules");
    }
}

// ---------------------------------------------------------------------------
// What the terminal renderer sends, replayed on the model terminal, must
// show the console's screen, with the cursor where the renderer takes it to
// be.

void check_terminal(const Console& console, const std::string& sent) {
    support::ModelTerminal terminal(console.screen.rows);
    support::replay(terminal, sent);
    const std::string difference = support::terminal_difference(terminal, console);
    if (!difference.empty()) {
        fail("the terminal does not show the screen: " + difference);
    }
}

// The transcript is plain lines of at most 80 glyphs; while a line is typed
// live, a backspace takes back the glyph before it.
void check_transcript(const std::string& sent) {
    int col = 0;
    std::size_t i = 0;
    while (i < sent.size()) {
        const auto b = static_cast<unsigned char>(sent[i]);
        if (b == '\n') {
            col = 0;
        } else if (b == '\b') {
            if (col == 0) {
                fail("a backspace at the start of a transcript line");
            }
            --col;
        } else if (b < 0x20 || b == 0x7F) {
            fail("a control byte in the transcript: " + std::to_string(b));
        } else if ((b & 0xC0) != 0x80 && ++col > 80) {
            fail("a transcript line longer than 80 glyphs");
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------
// The mesh file: after status 0 it holds one of the sample's objects with
// the settings' header values; after a failure there is none, and nothing
// else is left in the folder.

std::int32_t little_endian(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

void check_mesh_file(int status, const ConversionSettings& settings) {
    const support::TempDir& folder = scene_folder();
    const std::optional<std::string> mesh = folder.read("scene.qmx");
    if (status != 0) {
        if (mesh) {
            fail("a mesh file after a failed run");
        }
    } else {
        if (!mesh) {
            fail("no mesh file after status 0");
        }
        const std::string& bytes = *mesh;
        const SampleObject* object = nullptr;
        for (const SampleObject& o : kObjects) {
            if (bytes.size() >= 24 && bytes.compare(1, 9, o.stored_name) == 0) {
                object = &o;
            }
        }
        if (object == nullptr ||
            bytes.size() != 24u + 24u * object->vertices + 24u * object->faces ||
            little_endian(bytes, 12, 2) != object->vertices ||
            little_endian(bytes, 14, 2) != object->faces ||
            little_endian(bytes, 16, 4) != settings.eye_distance ||
            little_endian(bytes, 20, 4) != settings.z_offset) {
            fail("a mesh file that is not the sample's object with the run's settings");
        }
        std::filesystem::remove(folder.file("scene.qmx"));
    }
    if (folder.names() != std::vector<std::string>{"scene.asc"}) {
        fail("files left beside the scene");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned shape = data[0];
    const int numbers = static_cast<int>((shape & 7U) % 7U);
    const bool no_arguments = numbers == 6;
    constexpr int kRows[] = {8, 9, 25, 60};

    const unsigned flags = size > 1 ? data[1] : 0U;
    std::size_t at = 2;
    const auto next_value = [&] {
        if (at > input.size()) {
            return std::string();
        }
        const std::size_t end = input.find('\0', at);
        std::string value(input.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? input.size() + 1 : end + 1;
        return value;
    };
    std::vector<std::string> command;
    for (const auto& [bit, option] : {std::pair{1U, "--normals"}, std::pair{2U, "--no-normals"},
                                      std::pair{4U, "--lenient"}, std::pair{64U, "--no-centre"}}) {
        if ((flags & bit) != 0) {
            command.emplace_back(option);
        }
    }
    for (const auto& [bit, option] : {std::pair{8U, "--object="}, std::pair{16U, "--multiply="},
                                      std::pair{32U, "--threads="}, std::pair{128U, "--line="}}) {
        if ((flags & bit) != 0) {
            command.push_back(option + next_value());
        }
    }
    std::vector<std::string> arguments;
    if (!no_arguments) {
        arguments.push_back(scene_folder().file("scene.asc"));
    }
    for (int i = 0; i < (no_arguments ? 0 : numbers) && at <= input.size(); ++i) {
        arguments.push_back(next_value());
    }
    const std::string keys(at < input.size() ? input.substr(at) : std::string_view{});
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<const char*> command_args;
    for (const std::string& a : command) {
        command_args.push_back(a.c_str());
    }
    const CommandLine parsed =
        parse_command_line(static_cast<int>(command_args.size()), command_args.data());
    if (!parsed.error.empty()) {
        return 0;  // a usage error: main reports it before any run
    }
    std::vector<const char*> args;
    for (const std::string& a : parsed.options.positional) {
        args.push_back(a.c_str());
    }
    const int count = static_cast<int>(args.size());

    const bool terminal = (shape & 8U) != 0;
    TestConsole test({.renderer = terminal ? RendererKind::terminal : RendererKind::transcript,
                      .rows = kRows[shape >> 6],
                      .input = keys,
                      .in_is_terminal = (shape & 16U) != 0,
                      .out_is_terminal = (shape & 32U) != 0,
                      .out_columns = (shape & 32U) != 0 ? 80 : 0});
    int status = -1;
    try {
        status = run_conversion(test.console, parsed.options, std::int64_t{64} << 20);
    } catch (const RuntimeError& error) {
        fail("a runtime error " + std::to_string(error.status) + ": " + error.description);
    }
    if (status != 0 && status != 1) {
        fail("status " + std::to_string(status));
    }
    const std::string sent = take_output(test);
    if (terminal) {
        check_terminal(test.console, sent);
    } else {
        check_transcript(sent);
    }
    if (count >= 1 && count <= 5) {
        check_settings(parsed.options, count, args.data());
        check_mesh_file(status, build_settings(parsed.options));
    } else if (status != 1) {
        fail("a wrong argument count that did not end with status 1");
    }
    return 0;
}
