#include "driver/object_list.h"

#include <cstdio>
#include <type_traits>
#include <vector>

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

}  // namespace

std::string list_line(const ObjectEntry& entry) {
    // The scan counts lines in an unsigned 32-bit number: a line beyond 2^31
    // is shown whole, not as the negative number of its bits taken as signed.
    using LineNumber = std::make_unsigned_t<decltype(entry.ObjectLine)>;
    return escaped_name(entry.Name) + '\t' + std::to_string(entry.declared_vertices) + '\t' +
           std::to_string(entry.declared_faces) + '\t' +
           std::to_string(static_cast<LineNumber>(entry.ObjectLine)) + '\n';
}

int run_list(const Options& options, std::int64_t available_bytes) {
    const ConversionSettings settings = build_settings(options);
    const std::string& path = settings.input_path;

    MemoryMeter meter;
    meter.available_at_start = available_bytes;
    ObjectDirectory dir;
    dir.meter = &meter;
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
    if (!scan_directory(file, dir, settings.lenient, settings.threads)) {
        write_error("File " + path + " may not be correct .asc file or some data are missing");
        const std::string hint =
            settings.lenient ? std::string() : lenient_hint(find_lenient_objects(path));
        if (!hint.empty()) {
            write_error(hint);
        }
        return 1;
    }
    read_declared_counts(path, dir);
    if (dir.scanned_file_changed) {
        write_error("ERROR: File " + path + " was changed while polyfold was reading it!");
        return 1;
    }
    std::string text;
    for (const ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        text += list_line(*e);
    }
    write_standard_output(text);
    return 0;
}

}  // namespace polyfold
