#include "qmxtool/command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <regex>

#include "base/cp437.h"
#include "qmxtool/import_options.h"

namespace polyfold::qmxtool {

namespace {

// "WxH" with two whole numbers from 1 to kLargestImageSide; an empty text
// when it is, the reason otherwise.
std::string check_size(const std::string& text) {
    static const std::regex pattern("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) {
        return "WIDTHxHEIGHT wanted, for example 640x480, not " + text;
    }
    const int w = std::stoi(m[1]);
    const int h = std::stoi(m[2]);
    if (w < 1 || h < 1 || w > kLargestImageSide || h > kLargestImageSide) {
        return "each side must be from 1 to " + std::to_string(kLargestImageSide);
    }
    return "";
}

std::string check_angle(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value)) {
            return "";
        }
    } catch (const std::exception&) {
    }
    return "an angle in degrees is a number, not " + text;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CLI::App app{"qmxtool: checks, exports and previews the .qmx meshes that polyfold writes",
                 "qmxtool"};
    app.set_version_flag("--version", std::string("qmxtool ") + POLYFOLD_VERSION);
    app.require_subcommand(1);

    Command c;
    std::string size = "640x480";

    CLI::App* info = app.add_subcommand(
        "info",
        "Shows what a .qmx file holds and whether it is consistent; status 1 and one "
        "line per problem when it is not");
    info->add_option("FILE", c.inputs, "the .qmx files, one report each")->required();
    info->add_flag("--json", c.json, "the same as one JSON object");

    CLI::App* exp = app.add_subcommand(
        "export",
        "Writes the mesh as Wavefront OBJ, binary PLY or binary glTF, chosen by the "
        "extension of OUT");
    exp->add_option("FILE", c.input, "the .qmx file")->required();
    exp->add_option("OUT", c.output, "the file to write: OUT.obj, OUT.ply or OUT.glb")->required();

    CLI::App* render =
        app.add_subcommand("render",
                           "Draws a shaded preview into a PNG image, seen through the file's "
                           "eye_distance and z_offset");
    render->add_option("FILE", c.input, "the .qmx file")->required();
    render->add_option("OUT", c.output, "the PNG file to write")->required();
    render->add_option("--size", size, "the image's size in pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(check_size, "WxH"))
        ->capture_default_str();
    render
        ->add_option(
            "--turn", c.turn,
            "degrees about the vertical axis, after the tilt; positive shows the right side")
        ->check(CLI::Validator(check_angle, "DEGREES"))
        ->capture_default_str();
    render
        ->add_option("--tilt", c.tilt,
                     "degrees about the horizontal axis; positive shows the top, 90 stands a z-up "
                     "scene upright")
        ->check(CLI::Validator(check_angle, "DEGREES"))
        ->capture_default_str();

#ifdef QMXTOOL_IMPORT
    CLI::App* import = add_import_command(app, c.import);
    const char* const commands = "info, export, render and import";
#else
    CLI::App* import = nullptr;
    const char* const commands = "info, export and render";
#endif

    // Set after the commands, which would otherwise take it over.
    app.footer("Run qmxtool COMMAND --help for the options of a command.");

    CommandLine result;
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' && args[0] != "info" &&
        args[0] != "export" && args[0] != "render" && (import == nullptr || args[0] != "import")) {
        std::cerr << "qmxtool: there is no command " << visible_text(args[0])
                  << "; the commands are " << commands << " (see qmxtool --help)\n";
        result.status = 1;
        return result;
    }
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::Success& e) {
        // --help or --version: CLI11 prints them on standard output.
        result.status = app.exit(e);
        return result;
    } catch (const CLI::ParseError& e) {
        const CLI::App* failed = import != nullptr && import->parsed() ? import
                                 : render->parsed()                    ? render
                                 : exp->parsed()                       ? exp
                                 : info->parsed()                      ? info
                                                                       : &app;
        const std::string help =
            failed == &app ? "qmxtool --help" : "qmxtool " + failed->get_name() + " --help";
        std::cerr << "qmxtool: " << e.what() << " (see " << help << ")\n";
        result.status = 1;
        return result;
    }

    if (info->parsed()) {
        c.kind = CommandKind::info;
    } else if (exp->parsed()) {
        c.kind = CommandKind::export_mesh;
    } else if (import != nullptr && import->parsed()) {
        c.kind = CommandKind::import_mesh;
    } else {
        c.kind = CommandKind::render;
        std::sscanf(size.c_str(), "%dx%d", &c.width, &c.height);
    }
    result.run = true;
    result.command = c;
    return result;
}

}  // namespace polyfold::qmxtool
