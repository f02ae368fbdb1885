#include "driver/run.h"

#include <string>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "console/cp437.h"
#include "console/memory.h"
#include "driver/object_table.h"
#include "driver/settings.h"
#include "mesh/geometry.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"

namespace polyfold {

namespace {

constexpr unsigned char kSquare = 254;  // a small filled square

void write_highlighted(Console& console, std::string_view text) {
    highlight_on(console);
    write_text(console, text);
    highlight_off(console);
}

void write_line(Console& console, std::string_view text) {
    write_text(console, text);
    line_end(console);
}

void write_banner(Console& console) {
    write_line(console, "polyfold - converter of 3D Studio ASCII object files into .qmx meshes");
    write_text(console, "Version " POLYFOLD_VERSION ", written by ");
    write_highlighted(console, "the polyfold developers");
    write_line(console, ", 2026");
    write_line(console,
               "Lists the Tri-mesh objects of an .asc scene and converts the one you name:");
    write_line(console, "positions centred on their mean, face and vertex normals on request,");
    write_line(console, "written as a little-endian binary mesh next to the scene file.");
}

struct OptionLine {
    std::string_view name;
    std::string_view description;
};

constexpr OptionLine kOptions[] = {
    {"normal_size", ": tell how big your normals are, default 256."},
    {"eye_distance", ": tell you how far object is from viewer's eye, default 256"},
    {"z_offset", ": connected with eye_distance, tell you how big object is, default 512"},
    {"scale", ": tell how much to scale object,default 1 - no scale"},
};

// The run state that the phases share.
struct Run {
    Console& console;
    ConversionSettings settings;
    MemoryMeter meter;
    ObjectDirectory directory;
};

// A run that ends early shows no release, but the process still gives its
// records back before it exits, without a gauge redraw.
struct SilentRelease {
    ObjectDirectory& directory;
    ~SilentRelease() {
        directory.on_change = nullptr;
        release_all(directory);
    }
};

// Ends an open progress line whose work may have moved the cursor, and
// writes an error line below it.
void fail_below_progress(Console& console, const std::string& message) {
    return_to_flow(console);
    line_end(console);
    write_line(console, message);
}

// "done" at `col` of the row that the progress text was written on.
void write_done(Console& console, int col, int row, std::string_view done) {
    goto_xy(console, col, row);
    write_line(console, done);
}

}  // namespace

void write_usage_lines(Console& console) {
    write_line(console, "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>");
    for (const OptionLine& option : kOptions) {
        write_char(console, kSquare);
        write_highlighted(console, option.name);
        write_line(console, option.description);
    }
}

int run_conversion(Console& console, int count, const char* const* args,
                   std::int64_t available_bytes) {
    clear_screen(console);
    write_banner(console);

    if (count < 1 || count > 5) {
        line_end(console);
        write_highlighted(console, "ERROR");
        write_line(console, ": Parameter missing!");
        write_usage_lines(console);
        return 1;
    }

    Run run{console, build_settings(count, args), {}, {}};
    run.meter.available_at_start = available_bytes;
    run.directory.meter = &run.meter;
    run.directory.on_change = [&run] { draw_memory_gauge(run.console, free_memory_kb(run.meter)); };
    const SilentRelease release_on_exit{run.directory};
    const std::string input_name = run.settings.file_name;
    const std::string shown_name = display_name(input_name);

    line_end(console);
    write_text(console, "Converting file ");
    write_line(console, shown_name);

    TextFile file;
    if (!open_text_file(file, input_name)) {
        write_text(console, "ERROR: File ");
        write_highlighted(console, shown_name);
        write_line(console, " not found!");
        return 1;
    }
    write_text(console, "Memory available: ");
    highlight_on(console);
    write_number(console, free_memory_kb(run.meter));
    highlight_off(console);
    write_line(console, " KBytes");

    flush(console);  // the screen so far stays in view while a large file is scanned
    if (!scan_directory(file, run.directory)) {
        write_line(console,
                   "File " + shown_name + " may not be correct .asc file or some data are missing");
        return 1;
    }
    read_declared_counts(input_name, run.directory);

    show_object_table(console, run.directory);
    const Choice choice = choose_object(console, run.directory);
    if (choice.outcome != Choice::chosen) {
        return 1;
    }
    ObjectEntry& entry = *choice.entry;

    line_end(console);
    write_text(console, "Reading vertices and faces...");
    int row = cursor_row(console);
    flush(console);
    const MeshReadResult read = read_mesh(choice.name, run.directory, run.settings);
    if (read != MeshReadResult::complete) {
        const char* part = read == MeshReadResult::vertices_cut_short ? "vertex" : "face";
        fail_below_progress(console, "ERROR: File " + shown_name + " ends before the last " + part +
                                         " of object " + choice.name + "!");
        return 1;
    }
    write_done(console, 30, row, " done");

    switch (center_mesh(entry)) {
        case CenterResult::centred:
            break;
        case CenterResult::no_vertices:
            write_line(console, "ERROR: Object " + choice.name + " has no vertices!");
            return 1;
        case CenterResult::too_large:
            write_line(console, "ERROR: Object " + choice.name +
                                    " is too large: its centred coordinates exceed 32 bits!");
            return 1;
    }
    if (const auto bad = find_bad_face(entry)) {
        write_line(console, "ERROR: Face " + std::to_string(bad->face) + " of object " +
                                choice.name + " names vertex " + std::to_string(bad->index) +
                                ", which does not exist!");
        return 1;
    }

    if (entry.CreateNormals) {
        write_text(console, "Calculating normals... ");
        flush(console);
        compute_normals(entry, run.settings.normal_size);
        write_line(console, "       done");
    }

    run.settings.file_name = output_base_name(input_name);
    const std::string& base = run.settings.file_name;
    write_text(console, "Creating file " + display_name(base) + ".qmx...");
    flush(console);
    if (write_mesh_file(base, choice.name, entry, run.settings, input_name) ==
        WriteResult::would_replace_input) {
        fail_below_progress(console, "ERROR: File " + display_name(base) +
                                         ".qmx is the input file itself; it is left as it is!");
        return 1;
    }
    write_done(console, 30, cursor_row(console), " done");

    write_text(console, "Deallocating memory... ");
    row = cursor_row(console);
    release_all(run.directory);
    write_done(console, 24, row, "       done");
    return 0;
}

}  // namespace polyfold
