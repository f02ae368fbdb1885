#include "driver/all_objects.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "driver/error_lines.h"
#include "output/output_names.h"
#include "output/written_files.h"

namespace polyfold {

namespace {

// Whether the object's file is one that an earlier object of the run went
// to (a folder may take two names for one file); if so, the error line.
bool file_is_its_own(Run& run, const ConversionSettings& settings, const WrittenFiles& written) {
    const auto earlier = written_before(written, settings.output_path);
    if (!earlier) {
        return true;
    }
    line_end(run.console);
    error_line(run.console, "ERROR: File " + display_name(settings.output_path) +
                                " already holds object " + *earlier +
                                " of this run; it is left as it is!");
    return false;
}

// One object, from its heading to its release. A user-level failure leaves
// the object's records released and the cursor behind its error line.
bool convert_entry(Run& run, const ConversionSettings& settings, ObjectEntry& entry, int number,
                   int total, WrittenFiles& written) {
    Console& console = run.console;
    run.choice = Choice{.outcome = Choice::chosen, .name = entry.Name, .entry = &entry};
    line_end(console);
    write_text(console, "Object " + std::to_string(number) + " of " + std::to_string(total) + ": ");
    write_highlighted(console, entry.Name);
    if (!file_is_its_own(run, settings, written)) {
        return false;  // nothing read yet
    }
    // The heading's line ends with the empty line that the reading starts with.
    if (convert_chosen_object(run, settings)) {
        note_written(written, settings.output_path, entry.Name);
        release_records(run, &entry);
        return true;
    }
    release_records(run.directory, entry);
    return_to_flow(console);  // the release has moved the cursor to the gauge
    return false;
}

}  // namespace

bool convert_all(Run& run, const Options& options) {
    Console& console = run.console;
    show_object_table(console, run.directory);
    const int answer = ask_normals(console, options.normals);
    if (answer == 0) {
        return false;
    }
    std::vector<std::string> names;
    names.reserve(run.directory.objects.size());
    for (const SceneObject& object : run.directory.objects) {
        names.emplace_back(object.name);
    }
    const std::vector<std::string> bases =
        all_output_bases(names, output_base_name(run.settings.input_path), options.output);
    const int total = static_cast<int>(bases.size());
    int converted = 0;
    int number = 0;
    WrittenFiles written;
    for (const SceneObject& object : run.directory.objects) {
        ConversionSettings settings = run.settings;
        settings.output_path = bases[static_cast<std::size_t>(number)] + ".qmx";
        // An object without an entry of its own is converted through the
        // run's own entry, whose records the run gives back however it ends.
        ObjectEntry& entry = entry_to_convert(object, run.own_entry);
        entry.CreateNormals = answer == 'Y';
        if (convert_entry(run, settings, entry, ++number, total, written)) {
            ++converted;
        }
    }
    line_end(console);
    std::string summary = std::to_string(converted) + " of " + std::to_string(total) +
                          (total == 1 ? " object converted" : " objects converted");
    if (converted < total) {
        summary += "; " + std::to_string(total - converted) + " failed";
    }
    const std::uint64_t left_out =
        left_out_count(run.directory, run.lenient_reading, run.settings.lenient);
    if (left_out > 0) {
        summary += "; " + left_out_text(left_out);
    }
    const bool all_converted = total > 0 && converted == total;
    if (all_converted && left_out == 0) {
        write_line(console, summary);
    } else {
        error_line(console, summary);
    }
    return all_converted;
}

}  // namespace polyfold
