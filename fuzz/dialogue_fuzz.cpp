// libFuzzer target: a whole run of the sample scene with fuzzed numeric
// arguments and fuzzed keys, through the real argument conversion and the
// dialogue, on a test console whose output is checked against its screen
// model. Build with clang: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
// -DPOLYFOLD_FUZZ=ON, then ./build-fuzz/polyfold_dialogue_fuzz
// fuzz/corpus/dialogue -max_total_time=60.
//
// An input is
//   byte 0       the run's shape: (byte 0 & 7) % 7 numeric arguments behind
//                the scene file (5: one argument too many), 6: no argument
//                at all; bit 3 the terminal renderer (else the transcript);
//                bit 4 keys as if from a terminal; bit 5 output as if to a
//                terminal; bits 6-7 the screen's rows (8, 9, 25 or 60);
//   byte 1       the options before the scene file, of those that name no
//                path: bit 0 --normals, bit 1 --no-normals, bit 2 --lenient,
//                bit 3 --object, bit 4 --multiply and bit 5 --threads, each
//                of these three with the next NUL-ended value;
//   then         the option values and each numeric argument, ended by a
//                NUL byte;
//   the rest     the keys typed, NUL bytes included.
// The scene file is always the copy of examples/scene.asc in a private
// folder made at start-up, and the mesh file goes only there: nothing of the
// input names a path. The keys come from a file in memory, which poll finds
// ready at once, so the pause that tells a lone Esc at a terminal never waits.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "console/console.h"
#include "console/console_testing.h"
#include "console/cp437.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/settings.h"

namespace {

using namespace polyfold;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "dialogue fuzz: %s\n", what.c_str());
    std::abort();
}

// The private folder and the scene in it.
struct Scene {
    std::string folder;
    std::string path;  // folder/scene.asc
    std::string mesh;  // folder/scene.qmx
};

// Made once and kept to the end of the process, when the folder is removed.
const Scene& scene() {
    static const Scene* const s = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "polyfold-dialogue-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("no temporary folder");
        }
        const auto* made = new Scene{pattern, pattern + "/scene.asc", pattern + "/scene.qmx"};
        std::filesystem::copy_file(POLYFOLD_SOURCE_DIR "/examples/scene.asc", made->path);
        std::atexit([] { std::filesystem::remove_all(scene().folder); });
        return made;
    }();
    return *s;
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
// A model terminal: what the terminal renderer sends, replayed on an
// 80-column grid the way a terminal of the ANSI family takes it (with the
// pending wrap after the last column), must show the console's screen.

struct ModelCell {
    std::string glyph = " ";
    Attr attr = Attr::start;
};

struct ModelTerminal {
    int rows;
    std::vector<ModelCell> cells;
    int col = 1;
    int row = 1;
    bool wrap_pending = false;
    Attr attr = Attr::start;

    explicit ModelTerminal(int r) : rows(r), cells(static_cast<std::size_t>(r) * 80) {}
    ModelCell& at(int c, int r) { return cells[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }

    void line_feed() {
        if (row < rows) {
            ++row;
            return;
        }
        cells.erase(cells.begin(), cells.begin() + 80);
        cells.resize(static_cast<std::size_t>(rows) * 80);
    }
};

void control_sequence(ModelTerminal& t, std::string_view params, char final_byte) {
    std::vector<int> numbers{0};
    for (const char ch : params) {
        if (ch == ';') {
            numbers.push_back(0);
        } else if (ch >= '0' && ch <= '9') {
            numbers.back() = numbers.back() * 10 + (ch - '0');
        } else {
            fail("a parameter byte the renderer never sends");
        }
    }
    switch (final_byte) {
        case 'H': {
            const int row = numbers[0] == 0 ? 1 : numbers[0];
            const int col = numbers.size() < 2 || numbers[1] == 0 ? 1 : numbers[1];
            if (row > t.rows || col > 80) {
                fail("a cursor position outside the screen");
            }
            t.row = row;
            t.col = col;
            t.wrap_pending = false;
            return;
        }
        case 'J':
            if (numbers[0] != 2) {
                fail("an erase other than the whole screen");
            }
            t.cells.assign(t.cells.size(), ModelCell{});
            return;
        case 'm':
            for (const int n : numbers) {
                if (n == 0) {
                    t.attr = Attr::start;
                } else if (n == 1) {
                    t.attr = Attr::high;
                } else if (n == 22) {
                    t.attr = Attr::normal;
                } else {
                    fail("an attribute the renderer never sets");
                }
            }
            return;
        default:
            fail(std::string("a control sequence ending in ") + final_byte);
    }
}

void replay(ModelTerminal& t, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\x1b') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                fail("an escape that is no control sequence");
            }
            std::size_t end = i + 2;
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
                ++end;
            }
            if (end >= bytes.size()) {
                fail("a control sequence cut short");
            }
            control_sequence(t, bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end + 1;
        } else if (b == '\r') {
            t.col = 1;
            t.wrap_pending = false;
            ++i;
        } else if (b == '\n') {
            t.line_feed();
            t.wrap_pending = false;
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            fail("a control byte on the terminal: " + std::to_string(b));
        } else {
            const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            if (i + length > bytes.size()) {
                fail("a glyph cut short");
            }
            if (t.wrap_pending) {
                t.col = 1;
                t.line_feed();
                t.wrap_pending = false;
            }
            t.at(t.col, t.row) = ModelCell{std::string(bytes.substr(i, length)), t.attr};
            if (t.col == 80) {
                t.wrap_pending = true;
            } else {
                ++t.col;
            }
            i += length;
        }
    }
}

void check_terminal(const Console& console, const std::string& sent) {
    const Screen& screen = console.screen;
    ModelTerminal t(screen.rows);
    replay(t, sent);
    for (int row = 1; row <= screen.rows; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const Cell& want = cell_at(screen, col, row);
            std::string glyph;
            append_glyph_utf8(glyph, want.ch);
            const ModelCell& got = t.at(col, row);
            // A blank shows alike in every attribute.
            if (got.glyph != glyph || (glyph != " " && got.attr != want.attr)) {
                fail("the terminal shows another cell at " + std::to_string(col) + "," +
                     std::to_string(row) + " than the screen holds");
            }
        }
    }
    // The renderer's idea of the real cursor (81: the wrap is pending).
    const auto& r = std::get<TerminalRenderer>(console.renderer);
    if (r.row != 0 && (r.row != t.row || r.col != (t.wrap_pending ? 81 : t.col))) {
        fail("the renderer has lost the terminal's cursor");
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
    const Scene& s = scene();
    std::ifstream in(s.mesh, std::ios::binary);
    if (status != 0) {
        if (in) {
            fail("a mesh file after a failed run");
        }
    } else {
        if (!in) {
            fail("no mesh file after status 0");
        }
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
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
        std::filesystem::remove(s.mesh);
    }
    DIR* dir = opendir(s.folder.c_str());
    int entries = 0;
    while (const dirent* e = readdir(dir)) {
        entries += e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.') ? 1 : 0;
    }
    closedir(dir);
    if (entries != 1) {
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
    for (const auto& [bit, option] :
         {std::pair{1U, "--normals"}, std::pair{2U, "--no-normals"}, std::pair{4U, "--lenient"}}) {
        if ((flags & bit) != 0) {
            command.emplace_back(option);
        }
    }
    for (const auto& [bit, option] : {std::pair{8U, "--object="}, std::pair{16U, "--multiply="},
                                      std::pair{32U, "--threads="}}) {
        if ((flags & bit) != 0) {
            command.push_back(option + next_value());
        }
    }
    std::vector<std::string> arguments;
    if (!no_arguments) {
        arguments.push_back(scene().path);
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
