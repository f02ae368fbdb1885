#include "driver/run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "base/file_identity.h"
#include "base/memory_meter.h"
#include "console/cp437.h"
#include "console/memory_gauge.h"
#include "driver/command_line.h"
#include "driver/error_lines.h"
#include "driver/object_table.h"
#include "driver/output_names.h"
#include "mesh/geometry.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"

namespace polyfold {

namespace {

constexpr unsigned char kSquare = 254;  // a small filled square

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
    MemoryMeter meter{};
    ObjectDirectory directory{};
    std::string shown_name{};  // the same in the screen's character set
    Choice choice{};
    bool named_output = false;  // the mesh file's name comes from an option: shown whole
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
    error_line(console, message);
}

// "done" at `col` of the row that the progress text was written on.
void write_done(Console& console, int col, int row, std::string_view done) {
    goto_xy(console, col, row);
    write_line(console, done);
}

// Each phase below writes its own progress and error lines and returns
// false when the run ends there with status 1.

// The usage lines behind "ERROR: Parameter missing!": the USE line and the
// four option lines.
void write_usage_lines(Console& console) {
    error_line(console, "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>");
    for (const OptionLine& option : kOptions) {
        error_char(console, kSquare);
        error_highlighted(console, option.name);
        error_line(console, option.description);
    }
}

bool check_argument_count(Console& console, int count) {
    if (count >= 1 && count <= 5) {
        return true;
    }
    line_end(console);
    error_highlighted(console, "ERROR");
    error_line(console, ": Parameter missing!");
    write_usage_lines(console);
    return false;
}

// The scene is read in several passes: a pipe, a socket or a device (which
// could be read once, or never ends) is refused before anything is read. A
// directory passes, and its first read reports it.
bool input_can_be_read_again(Run& run, const TextFile& file) {
    if (identity_of(file.fd, file.path).kind != FileKind::other) {
        return true;
    }
    error_line(run.console, "ERROR: File " + run.shown_name +
                                " must be a regular file: it is read more than once!");
    return false;
}

bool open_input(Run& run, TextFile& file) {
    Console& console = run.console;
    line_end(console);
    write_text(console, "Converting file ");
    write_line(console, run.shown_name);
    flush(console);  // in view however long the open takes
    if (!open_text_file(file, run.settings.input_path)) {
        error_text(console, "ERROR: File ");
        error_highlighted(console, run.shown_name);
        error_line(console, " not found!");
        return false;
    }
    if (!input_can_be_read_again(run, file)) {
        return false;
    }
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
    if (!scan_directory(file, run.directory, run.settings.lenient, run.settings.threads)) {
        error_line(run.console, "File " + run.shown_name +
                                    " may not be correct .asc file or some data are missing");
        if (!run.settings.lenient) {
            const std::string hint = lenient_hint(find_lenient_objects(run.settings.input_path));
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
    run.choice = choose_object(run.console, run.directory, {options.object, options.normals});
    return run.choice.outcome == Choice::chosen;
}

// The counts of a .qmx file are 16-bit: an object that declares more
// vertices or faces cannot be stored, and is refused before it is read.
bool counts_fit_a_mesh_file(Run& run) {
    constexpr std::int32_t kMostStored = 65535;
    const ObjectEntry& entry = *run.choice.entry;
    for (const auto& [count, what] : {std::pair{entry.declared_vertices, "vertices"},
                                      std::pair{entry.declared_faces, "faces"}}) {
        if (count > kMostStored) {
            line_end(run.console);
            error_line(run.console, "ERROR: Object " + run.choice.name + " declares " +
                                        std::to_string(count) + " " + what +
                                        "; a .qmx file holds at most " +
                                        std::to_string(kMostStored) + "!");
            return false;
        }
    }
    return true;
}

// The header of a mesh file holds the declared counts, its arrays the
// records read: a list longer or shorter than declared would make a file
// that no reader can take apart. The error line names both numbers.
std::optional<std::string> count_mismatch(const std::string& name, const ObjectEntry& entry) {
    struct List {
        std::int32_t declared, listed;
        const char* one;
        const char* many;
    };
    for (const List& list : {List{entry.VertexCount, vertex_total(entry), "vertex", "vertices"},
                             List{entry.FaceCount, face_total(entry), "face", "faces"}}) {
        if (list.listed != list.declared) {
            return "ERROR: Object " + name + " declares " + std::to_string(list.declared) + " " +
                   (list.declared == 1 ? list.one : list.many) + " but lists " +
                   std::to_string(list.listed) + "!";
        }
    }
    return std::nullopt;
}

bool read_chosen_object(Run& run) {
    Console& console = run.console;
    line_end(console);
    write_text(console, "Reading vertices and faces...");
    const int row = cursor_row(console);
    flush(console);
    const MeshReadResult read = read_entry_mesh(run.directory, *run.choice.entry, run.settings);
    if (read == MeshReadResult::scene_changed) {
        fail_below_progress(console, changed_scene_message(run));
        return false;
    }
    if (read == MeshReadResult::coordinate_too_large) {
        fail_below_progress(console, "ERROR: Object " + run.choice.name + " times " +
                                         std::to_string(run.settings.multiply) +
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

bool centre_and_make_normals(Run& run) {
    Console& console = run.console;
    ObjectEntry& entry = *run.choice.entry;
    const std::string& name = run.choice.name;
    switch (center_mesh(entry)) {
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
    if (const auto mismatch = count_mismatch(name, entry)) {
        error_line(console, *mismatch);
        return false;
    }
    // A face that names no vertex would make the renderer read outside its arrays.
    if (const auto bad = find_bad_face(entry)) {
        error_line(console, "ERROR: Face " + std::to_string(bad->face) + " of object " + name +
                                " names vertex " + std::to_string(bad->index) +
                                ", which does not exist!");
        return false;
    }
    if (entry.CreateNormals) {
        write_text(console, "Calculating normals... ");
        flush(console);
        compute_normals(entry, run.settings.normal_size);
        write_line(console, "       done");
    }
    return true;
}

bool write_output(Run& run) {
    Console& console = run.console;
    const std::string shown_path = display_name(run.settings.output_path);
    const std::string message = "Creating file " + shown_path + "...";
    write_text(console, message);
    flush(console);
    if (write_mesh_file(run.settings, run.choice.name, *run.choice.entry) ==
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

// Releases the records of `entry`, or of the whole directory when it is null.
void release_records(Run& run, ObjectEntry* entry) {
    write_text(run.console, "Deallocating memory... ");
    const int row = cursor_row(run.console);
    if (entry != nullptr) {
        release_records(run.directory, *entry);
    } else {
        release_all(run.directory);
    }
    write_done(run.console, 24, row, "       done");
}

// One object of --all, from its heading to its release. A user-level
// failure leaves the object's records released and the cursor behind its
// error line.
bool convert_entry(Run& run, ObjectEntry& entry, int number, int total) {
    Console& console = run.console;
    run.choice = Choice{.outcome = Choice::chosen, .name = entry.Name, .entry = &entry};
    line_end(console);
    write_text(console, "Object " + std::to_string(number) + " of " + std::to_string(total) + ": ");
    write_highlighted(console, entry.Name);
    // The heading's line ends with the empty line that the reading starts with.
    if (counts_fit_a_mesh_file(run) && read_chosen_object(run) && centre_and_make_normals(run) &&
        write_output(run)) {
        release_records(run, &entry);
        return true;
    }
    release_records(run.directory, entry);
    return_to_flow(console);  // the release has moved the cursor to the gauge
    return false;
}

// --all: every object of the table into its own file, one normals answer
// for all, and a summary line. False when any object failed, or none was
// there to convert.
bool convert_all(Run& run, const Options& options) {
    Console& console = run.console;
    show_object_table(console, run.directory);
    const int answer = ask_normals(console, options.normals);
    if (answer == 0) {
        return false;
    }
    const std::vector<std::string> bases =
        all_output_bases(run.directory, output_base_name(run.settings.input_path), options.output);
    const int total = static_cast<int>(bases.size());
    int converted = 0;
    int number = 0;
    for (ObjectEntry* e = run.directory.first; e != nullptr; e = e->next) {
        e->CreateNormals = answer == 'Y';
        run.settings.output_path = bases[static_cast<std::size_t>(number)] + ".qmx";
        if (convert_entry(run, *e, ++number, total)) {
            ++converted;
        }
    }
    line_end(console);
    std::string summary = std::to_string(converted) + " of " + std::to_string(total) +
                          (total == 1 ? " object converted" : " objects converted");
    if (converted < total) {
        summary += "; " + std::to_string(total - converted) + " failed";
    }
    const bool all_converted = total > 0 && converted == total;
    if (all_converted) {
        write_line(console, summary);
    } else {
        error_line(console, summary);
    }
    return all_converted;
}

}  // namespace

std::string lenient_hint(const LenientFinding& finding) {
    if (finding.objects == 0) {
        return {};
    }
    const bool one = finding.objects == 1;
    std::string hint =
        "It holds " + std::to_string(finding.objects) + (one ? " named object" : " named objects");
    if (finding.apart && !finding.spelled_otherwise.empty()) {
        hint += " spelled or spaced otherwise";
    } else if (finding.apart) {
        hint += one ? " apart from its Tri-mesh line" : " apart from their Tri-mesh lines";
    } else {
        hint += " spelled \"" + finding.spelled_otherwise + "\"";
    }
    return hint + "; try --lenient.";
}

int run_conversion(Console& console, const Options& options, std::int64_t available_bytes) {
    std::vector<const char*> args;
    for (const std::string& arg : options.positional) {
        args.push_back(arg.c_str());
    }
    const int count = static_cast<int>(args.size());
    clear_screen(console);
    write_banner(console);
    // With options the command line has been checked before the banner.
    if (!options.any && !check_argument_count(console, count)) {
        return 1;
    }

    Run run{.console = console, .settings = build_settings(count, args.data())};
    run.settings.lenient = options.lenient;
    run.settings.multiply = options.multiply;
    run.settings.threads = options.threads;
    run.meter.available_at_start = available_bytes;
    run.directory.meter = &run.meter;
    run.directory.on_change = [&run] { draw_memory_gauge(run.console, free_memory_kb(run.meter)); };
    const SilentRelease release_on_exit{run.directory};
    run.shown_name = display_name(run.settings.input_path);

    if (options.output.has_value() && !options.all) {
        run.settings.output_path =
            output_path_from_option(*options.output, run.settings.output_path);
    }
    run.named_output = options.output.has_value() || options.all;

    TextFile file;
    if (!open_input(run, file) || !read_directory(run, file) || !scene_unchanged(run)) {
        return 1;
    }
    if (options.all) {
        return convert_all(run, options) ? 0 : 1;
    }
    const bool converted = choose(run, options) && counts_fit_a_mesh_file(run) &&
                           read_chosen_object(run) && centre_and_make_normals(run) &&
                           write_output(run);
    if (!converted) {
        return 1;
    }
    release_records(run, nullptr);
    return 0;
}

}  // namespace polyfold
