/*
 * Scans a scene and prints its Tri-mesh objects as tab-separated lines, with messages kept apart
 * on standard error. run_list finishes the whole scan and its checks before the first write, so a
 * refused file leaves no partial list for a script to pick up. The lines are gathered in one
 * buffer that is written out whenever it is full enough.
 */
#include "driver/object_list.h"

#include <charconv>
#include <cstdio>

#include "asc/text_file.h"
#include "base/cp437.h"
#include "base/escaped_name.h"
#include "base/memory_meter.h"
#include "base/standard_output.h"
#include "driver/error_lines.h"
#include "driver/input_file.h"
#include "driver/settings.h"

namespace polyfold {

namespace {

// A line on standard error, its control bytes shown as glyphs.
void write_error(const std::string& line) {
    std::fprintf(stderr, "%s\n", visible_text(line).c_str());
}

constexpr std::size_t kListPiece = 16 * 1024;

}  // namespace

std::string list_line(const SceneObject& object) {
    std::string line;
    append_list_line(line, object);
    return line;
}

void append_list_line(std::string& out, const SceneObject& object) {
    append_escaped_name(out, object.name);
    // Each number behind its tab, in one piece.
    const auto append_field = [&out](auto value) {
        // The tab and the 20 digits of the largest 64-bit count take 21 characters. to_chars
        // writes no terminating zero, so the text ends at end.ptr.
        char field[24] = {'\t'};
        const std::to_chars_result end = std::to_chars(field + 1, field + sizeof field, value);
        out.append(field, end.ptr);
    };
    append_field(object.declared_vertices);
    append_field(object.declared_faces);
    append_field(object.line);
    out += '\n';
}

int run_list(const Options& options, std::int64_t available_bytes) {
    const ConversionSettings settings = build_settings(options);
    const std::string& path = settings.input_path;

    MemoryMeter meter;
    meter.available_at_start = available_bytes;
    ObjectDirectory dir;
    dir.meter = &meter;
    // Releases the directory on every way out, exceptions included. Declared after dir and meter,
    // it is destroyed before them, while both are still alive.
    struct ReleaseOnExit {
        ObjectDirectory& dir;
        ~ReleaseOnExit() { release_all(dir); }
    } const release{dir};

    TextFile file;
    switch (open_scene_file(file, path)) {
        case InputOpen::opened:
            break;
        case InputOpen::not_found:
            write_error("ERROR: File " + path + " not found!");
            return 1;
        case InputOpen::not_regular:
            write_error(not_regular_message(path));
            return 1;
    }
    LenientFinding lenient_reading;
    if (!scan_directory(file, dir, settings.lenient, settings.threads, &lenient_reading)) {
        write_error("File " + path + " may not be correct .asc file or some data are missing");
        // The hint proposes the lenient reading, so it is left out when that was already in use.
        const std::string hint = settings.lenient ? std::string() : lenient_hint(lenient_reading);
        if (!hint.empty()) {
            write_error(hint);
        }
        return 1;
    }
    if (dir.scanned_file_changed) {
        write_error("ERROR: File " + path + " was changed while polyfold was reading it!");
        return 1;
    }
    // Written a few KiB at a time: a scene of many objects holds no copy of
    // the whole list.
    std::string text;
    // The spare 256 bytes take the line that crosses the threshold; a longer one only makes the
    // string grow.
    text.reserve(kListPiece + 256);
    const auto write_out = [&text] {
        write_standard_output(text);
        text.clear();
    };
    for (const SceneObject& object : dir.objects) {
        append_list_line(text, object);
        if (text.size() >= kListPiece) {
            write_out();
        }
    }
    // Writes the rest that never reached a full piece.
    write_out();
    // Objects left out are only a notice: the list stands and the status stays 0.
    if (const std::uint64_t more = left_out_count(dir, lenient_reading, settings.lenient)) {
        write_error(left_out_text(more));
    }
    return 0;
}

}  // namespace polyfold
