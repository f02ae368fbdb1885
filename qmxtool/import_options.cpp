#include "qmxtool/import_options.h"

#include <CLI/CLI.hpp>

#include <functional>

namespace polyfold::qmxtool {

std::string parse_import_number(const std::string& text, std::int64_t low, std::int64_t high,
                                std::int64_t& value) {
    if (!CLI::detail::lexical_cast(text, value) || value < low || value > high) {
        return "a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
               " wanted, not " + text;
    }
    return "";
}

namespace {

// A number option stored through `store` once it has passed the range.
void add_number(CLI::App* command, const std::string& name, const std::string& help,
                std::int64_t low, std::int64_t high, std::function<void(std::int64_t)> store) {
    command
        ->add_option_function<std::string>(
            name,
            [low, high, store](const std::string& text) {
                std::int64_t value = 0;
                parse_import_number(text, low, high, value);
                store(value);
            },
            help)
        ->check(CLI::Validator(
            [low, high](const std::string& text) {
                std::int64_t value = 0;
                return parse_import_number(text, low, high, value);
            },
            ""))
        ->type_name("N");
}

}  // namespace

CLI::App* add_import_command(CLI::App& app, ImportOptions& o) {
    CLI::App* c = app.add_subcommand(
        "import",
        "Makes a .qmx file of a mesh that assimp reads (OBJ, PLY, STL, OFF, glTF, 3DS, FBX, "
        "Collada, ...), by the converter's rules; simplifies a mesh beyond 65535 faces or "
        "vertices");
    c->add_option("IN", o.input, "the mesh file")->required();
    c->add_flag("--list", o.list,
                "prints the objects, one per line: name, vertices, faces, node path (tabs)");
    CLI::Option* object = c->add_option("--object", o.object, "imports the object of this name");
    CLI::Option* index =
        c->add_option("--index", o.index, "imports the object of this row of --list, from 1")
            ->check(CLI::Range(1, 1 << 30));
    CLI::Option* all =
        c->add_flag("--all", o.all, "imports every object, each into a file of its own");
    CLI::Option* merge = c->add_flag("--merge", o.merge, "joins every object into one mesh");
    object->excludes(index)->excludes(all)->excludes(merge);
    index->excludes(all)->excludes(merge);
    all->excludes(merge);
    c->add_option("-o,--output", o.output,
                  "the .qmx file, or a folder for it (default: IN without its extension, .qmx)");
    c->add_option("--name", o.name,
                  "the name stored in the file (default: the object's, or IN's base name)")
        ->excludes(all);
    c->add_flag("--normals,!--no-normals", o.normals, "computes normals (the default), or not");
    add_number(c, "--normal-size", "the length of the normals (default 256; 0 keeps it)", INT16_MIN,
               INT16_MAX, [&o](std::int64_t v) {
                   o.normal_size = v == 0 ? 256 : static_cast<std::int16_t>(v);
               });
    add_number(c, "--eye-distance", "eye_distance for the renderer (default 256; 0 keeps it)",
               INT32_MIN, INT32_MAX, [&o](std::int64_t v) {
                   o.eye_distance = v == 0 ? 256 : static_cast<std::int32_t>(v);
               });
    add_number(c, "--z-offset", "z_offset for the renderer (default 512; 0 keeps it)", INT32_MIN,
               INT32_MAX,
               [&o](std::int64_t v) { o.z_offset = v == 0 ? 512 : static_cast<std::int32_t>(v); });
    add_number(c, "--scale", "divides every coordinate (default 1; 0 keeps it)", INT16_MIN,
               INT16_MAX,
               [&o](std::int64_t v) { o.scale = v == 0 ? 1 : static_cast<std::int16_t>(v); });
    add_number(c, "--multiply",
               "multiplies every coordinate exactly on its shortest decimal text before the "
               "fraction is dropped",
               1, INT32_MAX, [&o](std::int64_t v) { o.multiply = static_cast<std::int32_t>(v); });
    c->add_flag("--no-centre{false}", o.centre, "keeps the positions where they are");
    add_number(c, "--max-faces", "simplifies a mesh to at most N faces (default 65535)", 1,
               kQmxMostElements,
               [&o](std::int64_t v) { o.max_faces = static_cast<std::int32_t>(v); });
    c->add_flag("--no-simplify{false}", o.simplify,
                "refuses a mesh beyond --max-faces or 65535 vertices instead");
    add_number(c, "--cpu-limit", "CPU seconds for assimp's reading (default 60)", 1, 86400,
               [&o](std::int64_t v) { o.cpu_seconds = static_cast<std::int32_t>(v); });
    add_number(c, "--memory-limit", "MiB of memory for assimp's reading (default 4096)", 64,
               1 << 20, [&o](std::int64_t v) { o.memory_mib = static_cast<std::int32_t>(v); });
    c->add_flag("--verbose", o.verbose, "shows assimp's own log on standard error");
    c->footer(
        "assimp reads IN in a process of its own, limited to --cpu-limit seconds of CPU time "
        "(60) and --memory-limit MiB (4096); a crash or a limit reached is one line and "
        "status 1.");
    return c;
}

}  // namespace polyfold::qmxtool
