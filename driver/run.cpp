#include "driver/run.h"

#include <optional>
#include <string>
#include <string_view>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "base/cp437.h"
#include "console/memory_gauge.h"
#include "driver/all_objects.h"
#include "driver/area_warning.h"
#include "driver/error_lines.h"
#include "driver/help.h"
#include "driver/input_file.h"
#include "driver/line_choice.h"
#include "driver/object_table.h"
#include "driver/run_phases.h"
#include "driver/settings.h"
#include "mesh/geometry.h"
#include "mesh/mesh_checks.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"

namespace polyfold {

namespace {

// A run that ends early shows no release, but the process still gives its
// records back before it exits, without a gauge redraw.
struct SilentRelease {
    ObjectDirectory& directory;
    ObjectEntry& own_entry;
    ~SilentRelease() {
        directory.on_change = nullptr;
        release_records(directory, own_entry);
        release_all(directory);
    }
};

// Ends an open progress line whose work may have moved the cursor, and
// writes an error line below it.
void fail_below_progress(Console& console, const std::string& message) {
    return_to_flow(console);
    line_end(console);
    error_line(console, message);
}

// "done" at `col` of the row that the progress text was written on.
void write_done(Console& console, int col, int row, std::string_view done) {
    goto_xy(console, col, row);
    write_line(console, done);
}

// Each phase below writes its own progress and error lines and returns
// false when the run (or under --all the object) ends there with status 1.

bool check_argument_count(Console& console, int count) {
    if (count >= 1 && count <= 5) {
        return true;
    }
    write_usage_block(console);
    return false;
}

bool open_input(Run& run, TextFile& file) {
    Console& console = run.console;
    line_end(console);
    write_text(console, "Converting file ");
    write_line(console, run.shown_name);
    flush(console);  // in view however long the open takes
    const InputOpen opened = open_scene_file(file, run.settings.input_path);
    if (opened == InputOpen::not_found) {
        error_text(console, "ERROR: File ");
        error_highlighted(console, run.shown_name);
        error_line(console, " not found!");
        return false;
    }
    if (opened == InputOpen::not_regular) {
        error_line(console, not_regular_message(run.shown_name));
        return false;
    }
    run.memory_line = mark_cursor_row(console);
    write_text(console, "Memory available: ");
    highlight_on(console);
    write_number(console, free_memory_kb(run.meter));
    highlight_off(console);
    write_line(console, " KBytes");
    return true;
}

// The line for a scene file that a pass found no longer the scanned one.
std::string changed_scene_message(const Run& run) {
    return "ERROR: File " + run.shown_name + " was changed while polyfold was reading it!";
}

bool read_directory(Run& run, TextFile& file) {
    flush(run.console);  // the screen so far stays in view while a large file is scanned
    if (!scan_directory(file, run.directory, run.settings.lenient, run.settings.threads,
                        &run.lenient_reading)) {
        error_line(run.console, "File " + run.shown_name +
                                    " may not be correct .asc file or some data are missing");
        if (!run.settings.lenient) {
            const std::string hint = lenient_hint(run.lenient_reading);
            if (!hint.empty()) {
                error_line(run.console, hint);
            }
        }
        return false;
    }
    return true;
}

// The scan and the counts pass read a file that stayed as it was.
bool scene_unchanged(Run& run) {
    if (!run.directory.scanned_file_changed) {
        return true;
    }
    return_to_flow(run.console);  // the gauge redraws of the scan moved the cursor
    error_line(run.console, changed_scene_message(run));
    return false;
}

bool choose(Run& run, const Options& options) {
    show_object_table(run.console, run.directory);
    run.choice = options.line
                     ? choose_object_at_line(run.console, run.directory, *options.line,
                                             run.shown_name, options.normals, run.own_entry)
                     : choose_object(run.console, run.directory, {options.object, options.normals});
    return run.choice.outcome == Choice::chosen;
}

// The error line of an object that cannot become a mesh file.
std::string problem_line(const std::string& name, const MeshProblem& problem) {
    const bool faces = problem.part == MeshPart::faces;
    switch (problem.kind) {
        case MeshProblem::too_many:
            return "ERROR: Object " + name + " declares " + std::to_string(problem.declared) +
                   (faces ? " faces" : " vertices") + "; a .qmx file holds at most " +
                   std::to_string(kMostInMeshFile) + "!";
        case MeshProblem::listed_otherwise: {
            const bool one = problem.declared == 1;
            const char* const what =
                faces ? (one ? " face" : " faces") : (one ? " vertex" : " vertices");
            return "ERROR: Object " + name + " declares " + std::to_string(problem.declared) +
                   what + " but lists " + std::to_string(problem.listed) + "!";
        }
        case MeshProblem::bad_face:
            break;
    }
    return "ERROR: Face " + std::to_string(problem.face) + " of object " + name + " names vertex " +
           std::to_string(problem.index) + ", which does not exist!";
}

bool counts_fit_a_mesh_file(Run& run) {
    const auto problem = problem_before_reading(*run.choice.entry);
    if (!problem) {
        return true;
    }
    line_end(run.console);
    error_line(run.console, problem_line(run.choice.name, *problem));
    return false;
}

bool read_chosen_object(Run& run, const ConversionSettings& settings) {
    Console& console = run.console;
    line_end(console);
    write_text(console, "Reading vertices and faces...");
    const int row = cursor_row(console);
    flush(console);
    const MeshReadResult read = read_entry_mesh(run.directory, *run.choice.entry, settings);
    if (read == MeshReadResult::scene_changed) {
        fail_below_progress(console, changed_scene_message(run));
        return false;
    }
    if (read == MeshReadResult::coordinate_too_large) {
        fail_below_progress(console, "ERROR: Object " + run.choice.name + " times " +
                                         std::to_string(settings.multiply) +
                                         " has a coordinate beyond 32 bits!");
        return false;
    }
    if (read != MeshReadResult::complete) {
        const char* part = read == MeshReadResult::vertices_cut_short ? "vertex" : "face";
        fail_below_progress(console, "ERROR: File " + run.shown_name + " ends before the last " +
                                         part + " of object " + run.choice.name + "!");
        return false;
    }
    write_done(console, 30, row, " done");
    return true;
}

bool centre_and_make_normals(Run& run, const ConversionSettings& settings) {
    Console& console = run.console;
    ObjectEntry& entry = *run.choice.entry;
    const std::string& name = run.choice.name;
    // --no-centre keeps the positions where the scene has them; an object
    // without vertices is refused all the same.
    const CenterResult centred = !settings.no_centre        ? center_mesh(entry)
                                 : vertex_total(entry) == 0 ? CenterResult::no_vertices
                                                            : CenterResult::centred;
    switch (centred) {
        case CenterResult::centred:
            break;
        case CenterResult::no_vertices:
            error_line(console, "ERROR: Object " + name + " has no vertices!");
            return false;
        case CenterResult::too_large:
            error_line(console, "ERROR: Object " + name +
                                    " is too large: its centred coordinates exceed 32 bits!");
            return false;
    }
    if (const auto problem = problem_after_reading(entry)) {
        error_line(console, problem_line(name, *problem));
        return false;
    }
    if (entry.CreateNormals) {
        write_text(console, "Calculating normals... ");
        flush(console);
        compute_normals(entry, settings.normal_size);
        write_line(console, "       done");
    }
    if (const auto warning = area_warning(run.directory, entry, name, settings)) {
        warning_line(console, *warning);
    }
    return true;
}

bool write_output(Run& run, const ConversionSettings& settings) {
    Console& console = run.console;
    const std::string shown_path = display_name(settings.output_path);
    const std::string message = "Creating file " + shown_path + "...";
    write_text(console, message);
    flush(console);
    if (write_mesh_file(settings, run.choice.name, *run.choice.entry) ==
        WriteResult::would_replace_input) {
        fail_below_progress(console, "ERROR: File " + shown_path +
                                         " is the input file itself; it is left as it is!");
        return false;
    }
    // " done" goes to column 30, over the end of a longer message, unless
    // the name is the user's own: then it follows the message.
    if (run.named_output && message.size() >= 29) {
        write_line(console, " done");
    } else {
        write_done(console, 30, cursor_row(console), " done");
    }
    return true;
}

}  // namespace

bool convert_chosen_object(Run& run, const ConversionSettings& settings) {
    return counts_fit_a_mesh_file(run) && read_chosen_object(run, settings) &&
           centre_and_make_normals(run, settings) && write_output(run, settings);
}

void release_records(Run& run, ObjectEntry* entry) {
    write_text(run.console, "Deallocating memory... ");
    const int row = cursor_row(run.console);
    RedrawRun redraws;  // nothing else is written until " done"
    if (entry != nullptr) {
        release_records(run.directory, *entry, &redraws);
    } else {
        release_records(run.directory, run.own_entry, &redraws);
        release_all(run.directory, &redraws);
    }
    write_done(run.console, 24, row, "       done");
}

int run_conversion(Console& console, const Options& options, std::int64_t available_bytes) {
    clear_screen(console);
    write_banner(console);
    // With options the command line has been checked before the banner.
    if (!options.any &&
        !check_argument_count(console, static_cast<int>(options.positional.size()))) {
        return 1;
    }

    Run run{.console = console,
            .settings = build_settings(options),
            .named_output = options.output.has_value() || options.all};
    run.meter.available_at_start = available_bytes;
    run.directory.meter = &run.meter;
    // The dialogue's read-out keeps to row 8, whatever has scrolled there.
    // --all's blocks scroll the screen far more: its read-out stays on its
    // own line and is not drawn once that line has left the screen.
    run.directory.on_change = [&run, all = options.all] {
        const std::int64_t free_kb = free_memory_kb(run.meter);
        if (all) {
            draw_memory_gauge_on(run.console, run.memory_line, free_kb);
        } else {
            draw_memory_gauge(run.console, free_kb);
        }
    };
    const SilentRelease release_on_exit{run.directory, run.own_entry};
    run.shown_name = display_name(run.settings.input_path);

    TextFile file;
    if (!open_input(run, file) || !read_directory(run, file) || !scene_unchanged(run)) {
        return 1;
    }
    if (options.all) {
        return convert_all(run, options) ? 0 : 1;
    }
    if (!choose(run, options) || !convert_chosen_object(run, run.settings)) {
        return 1;
    }
    release_records(run, nullptr);
    return 0;
}

}  // namespace polyfold
