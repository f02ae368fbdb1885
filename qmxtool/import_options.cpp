#include "qmxtool/import_options.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "base/argument_numbers.h"
#include "output/output_names.h"

namespace polyfold::qmxtool {

namespace {

// import --help, one line per option within 80 columns: a column of 26 for
// the option's name and its value's name, then a description of at most 50
// characters (the width at which qmxtool folds its texts). The names go
// without CLI11's {false} of a negated flag and without the Excludes:
// lists, which the usage errors tell.
class ImportHelp : public CLI::Formatter {
  public:
    ImportHelp() { column_width(26); }

    std::string make_option_name(const CLI::Option* option, bool is_positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, is_positional);
        for (std::size_t open = name.find('{'); open != std::string::npos; open = name.find('{')) {
            name.erase(open, name.find('}', open) - open + 1);
        }
        return name;
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        const std::string value = option->get_type_name();
        return option->get_type_size() == 0 || value.empty() ? "" : " " + value;
    }
};

// Every value given to a number option, in the order given: each must be
// a number of the option's kind, and the last one counts, as on
// polyfold's command line. `take` stores one value, or throws the usage
// error that names it.
void add_number(CLI::App* command, const std::string& name, const std::string& value_name,
                const std::string& help, std::function<void(const std::string&)> take) {
    command
        ->add_option_function<std::vector<std::string>>(
            "--" + name,
            [take](const std::vector<std::string>& values) {
                for (const std::string& value : values) {
                    take(value);
                }
            },
            help)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name(value_name);
}

// One of polyfold's four named numbers into its setting.
void add_named_number(CLI::App* command, std::size_t place, const std::string& help,
                      ConversionSettings& settings) {
    const std::string name(kNumberOptions[place]);
    add_number(command, name, "N", help, [name, place, &settings](const std::string& value) {
        const std::optional<std::int32_t> number = argument_number(value);
        if (!number) {
            throw CLI::ValidationError(named_number_error(name, value));
        }
        set_number_setting(settings, place, *number);
    });
}

// A whole number of import's own, from `low` to `high`, in decimal digits.
void add_whole_number(CLI::App* command, const std::string& name, const std::string& value_name,
                      const std::string& help, std::int32_t low, std::int32_t high,
                      std::int32_t& target) {
    add_number(command, name, value_name, help,
               [name, low, high, &target](const std::string& value) {
                   const std::int32_t number = positive_number(value);
                   if (number < low || number > high) {
                       throw CLI::ValidationError(whole_number_error(name, value, low, high));
                   }
                   target = number;
               });
}

}  // namespace

CLI::App* add_import_command(CLI::App& app, ImportOptions& o) {
    CLI::App* c = app.add_subcommand("import", "Makes a .qmx file of a mesh that assimp reads");
    c->formatter(std::make_shared<ImportHelp>());
    c->add_option("IN", o.input, "the mesh file (OBJ, PLY, STL, OFF, glTF, 3DS, ...)")
        ->required()
        ->type_name("");
    c->add_flag("--list", o.list, "the objects: name, vertices, faces, path (tabs)");
    CLI::Option* object = c->add_option("--object", o.object, "imports the object of this name")
                              ->type_name("NAME")
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    add_whole_number(c, "index", "N", "imports the object of row N of --list (from 1)", 1, 1 << 30,
                     o.index);
    CLI::Option* index = c->get_option("--index");
    CLI::Option* all = c->add_flag("--all", o.all, "imports every object into IN-NAME.qmx");
    CLI::Option* merge = c->add_flag("--merge", o.merge, "joins every object into one mesh");
    object->excludes(index)->excludes(all)->excludes(merge);
    index->excludes(all)->excludes(merge);
    all->excludes(merge);
    c->add_option("-o,--output", o.output, "the .qmx file or a folder (default: IN.qmx)")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    c->add_option("--name", o.name, "the stored name (default: the object's, or IN's)")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->excludes(all);
    c->add_flag("--normals,!--no-normals", o.normals, "computes normals (the default), or not");
    add_named_number(c, 0, "the length of the normals (default 256)", o.settings);
    add_named_number(c, 1, "the renderer's eye_distance (default 256)", o.settings);
    add_named_number(c, 2, "the renderer's z_offset (default 512)", o.settings);
    add_named_number(c, 3, "divides every coordinate (default 1)", o.settings);
    add_whole_number(c, "multiply", "N", "multiplies coordinates exactly (1 to 2147483647)", 1,
                     INT32_MAX, o.settings.multiply);
    c->add_flag("--no-centre", o.settings.no_centre, "keeps the positions where they are");
    add_whole_number(c, "max-faces", "N", "simplifies a mesh beyond N faces (default 65535)", 1,
                     kQmxMostElements, o.max_faces);
    c->add_flag("--no-simplify{false}", o.simplify,
                "refuses a mesh beyond --max-faces, 65535 vertices");
    add_whole_number(c, "cpu-limit", "S", "CPU seconds of assimp's reading (default 60)", 1, 86400,
                     o.cpu_seconds);
    add_whole_number(c, "memory-limit", "MIB", "MiB of memory of assimp's reading (default 4096)",
                     64, 1 << 20, o.memory_mib);
    c->add_flag("--verbose", o.verbose, "shows assimp's own log on standard error");
    // qmxtool's command line folds it to its width with the other texts.
    c->footer(
        "IN becomes a .qmx file by polyfold's rules, and a mesh beyond 65535 faces or vertices "
        "is simplified to fit. IN.qmx is IN without its extension, plus .qmx. The N of "
        "--normal-size, --eye-distance, --z-offset and --scale is decimal, or hexadecimal "
        "behind \"$\" (200, -3, $C8): 0 takes the default, and --normal-size and --scale keep "
        "the low 16 bits, as polyfold's numbers do. assimp reads IN in a process of its own, "
        "limited to --cpu-limit seconds of CPU time and --memory-limit MiB; a crash or a limit "
        "reached is one line and status 1.");
    c->callback([&o] {
        if (o.output && o.output->empty()) {
            throw CLI::ValidationError("--output needs a file or folder name, not an empty one");
        }
        if (o.all && o.output && !is_folder(*o.output)) {
            throw CLI::ValidationError(
                "with --all, --output names a folder, and there is none called " + *o.output);
        }
    });
    return c;
}

}  // namespace polyfold::qmxtool
