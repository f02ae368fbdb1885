/*
 * Turns the argument list into a Command by way of CLI11. Options are bound to variables that the
 * parser fills, and the check functions refuse bad texts while it runs, an empty string meaning
 * accepted. Afterwards the subcommand that was parsed decides the kind. Render's size, up axis and
 * header overrides wait in local variables and are carried into the view only at the end. A usage
 * error prints one line and returns status 1 with `run` still false.
 */
#include "qmxtool/command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <regex>
#include <sstream>

#include "base/cp437.h"
#include "qmxtool/import_options.h"

namespace polyfold::qmxtool {

namespace {

// "WxH" with two whole numbers from 1 to kLargestImageSide; an empty text
// when it is, the reason otherwise.
std::string check_size(const std::string& text) {
    // At most five digits a side keeps std::stoi within range. 0x480 and 8193x100 match the
    // pattern and are refused by the range test below; -1x5 does not match at all.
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
        // std::stod stops at the first character it cannot use: "30deg" gives 30 with 2 of 5
        // characters used and is refused. It also accepts "inf" and "nan", which isfinite turns
        // away. A text with no number, or one too large, throws and falls through to the message.
        if (used == text.size() && std::isfinite(value)) {
            return "";
        }
    } catch (const std::exception&) {
    }
    return "an angle in degrees is a number, not " + text;
}

// A whole number that a .qmx header field holds (signed 32-bit).
std::string check_header_number(const std::string& text) {
    // Ten digits fit a long long, so std::stoll cannot overflow. 2147483648 passes the pattern and
    // fails the range test, while -2147483648 passes both.
    static const std::regex pattern("[-+]?[0-9]{1,10}");
    if (std::regex_match(text, pattern)) {
        const long long value = std::stoll(text);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return "";
        }
    }
    return "a whole number from -2147483648 to 2147483647 wanted, not " + text;
}

std::string check_axis(const std::string& text) {
    return text == "y" || text == "z" ? "" : "y or z wanted, not " + text;
}

// CLI11 prints a description behind a column of 30 and a command's own
// description from the line's start: folded at 50, every line of help stays
// within 80 columns.
std::string folded(const std::string& text) {
    constexpr std::size_t kWidth = 50;
    std::istringstream words(text);
    std::string out, line;
    for (std::string word; words >> word;) {
        // The 1 is the space between the words. A line of 44 characters takes a word of 5, which
        // makes 50, but a word of 6 starts a new line. A word longer than the width is not cut and
        // gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CLI::App app{"qmxtool: checks, exports and previews the .qmx meshes that polyfold writes",
                 "qmxtool"};
    app.set_version_flag("-V,--version", std::string("qmxtool ") + POLYFOLD_VERSION);
    app.require_subcommand(1);

    // The options below keep references to this command and to the local variables, and app.parse
    // writes through them, so they must live until it has returned. Their starting values are also
    // the defaults when an option is not given.
    Command c;
    std::string size = "640x480";

    CLI::App* info = app.add_subcommand(
        "info", folded("Shows what a .qmx file holds and whether it is consistent; status 1 and "
                       "one line per problem when it is not"));
    info->add_option("FILE", c.inputs, "the .qmx files, one report each")->required();
    info->add_flag("--json", c.json, "the same as one JSON object");

    CLI::App* exp = app.add_subcommand(
        "export", folded("Writes the mesh as Wavefront OBJ, binary PLY or binary glTF, chosen by "
                         "the extension of OUT"));
    exp->add_option("FILE", c.input, "the .qmx file")->required();
    exp->add_option("OUT", c.output, "the file to write: OUT.obj, OUT.ply or OUT.glb")->required();

    CLI::App* render = app.add_subcommand(
        "render", folded("Draws a shaded preview into a PNG image, as the renderer draws the file: "
                         "x right, y up, z away from the eye"));
    render->add_option("FILE", c.input, "the .qmx file")->required();
    render->add_option("OUT", c.output, "the PNG file to write")->required();
    render->add_option("--size", size, "the image's size in pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(check_size, "WxH"))
        ->capture_default_str();
    render
        ->add_option("--turn", c.view.turn,
                     folded("degrees about the vertical axis, after the tilt; positive shows the "
                            "right side"))
        ->check(CLI::Validator(check_angle, "DEGREES"))
        ->capture_default_str();
    render
        ->add_option("--tilt", c.view.tilt,
                     folded("degrees about the horizontal axis; positive shows the top"))
        ->check(CLI::Validator(check_angle, "DEGREES"))
        ->capture_default_str();
    std::string up = "y";
    render
        ->add_option("--up", up,
                     folded("the stored axis that points up; z is a tilt of 90 degrees before "
                            "--tilt and --turn"))
        ->check(CLI::Validator(check_axis, "y|z"))
        ->capture_default_str();
    std::int32_t eye_distance = 0, z_offset = 0;
    // The option pointers are kept because the numbers alone cannot tell a given 0 from an option
    // left out; count() can.
    CLI::Option* eye =
        render->add_option("--eye-distance", eye_distance, "in place of the file's eye_distance")
            ->check(CLI::Validator(check_header_number, "N"));
    CLI::Option* offset =
        render->add_option("--z-offset", z_offset, "in place of the file's z_offset")
            ->check(CLI::Validator(check_header_number, "N"));
    render->add_flag("--fit", c.view.fit,
                     folded("frames the object: its bounding sphere in the middle, across 85 % "
                            "of the smaller side (chooses eye_distance and z_offset itself, so "
                            "not with --eye-distance or --z-offset)"));
    render->add_flag("--right-handed", c.view.right_handed,
                     folded("draws as right-handed viewers (glTF) draw the same numbers: z "
                            "towards the eye, the mirror image of the default"));

#ifdef QMXTOOL_IMPORT
    CLI::App* import = add_import_command(app, c.import);
    // Its descriptions fold here like the other commands'.
    import->description(folded(import->get_description()));
    import->footer(folded(import->get_footer()));
    for (CLI::Option* option : import->get_options()) {
        option->description(folded(option->get_description()));
    }
    const char* const commands = "info, export, render and import";
#else
    // The tests below check for null before they use this pointer, so in a build without the
    // import command the word "import" is answered like an unknown command.
    CLI::App* import = nullptr;
    const char* const commands = "info, export and render";
#endif

    // Set after the commands, which would otherwise take it over.
    app.footer("Run qmxtool COMMAND --help for the options of a command.");

    CommandLine result;
    // Caught before parsing, so that a mistyped command such as "exprot" is answered with the list
    // of commands. An empty first argument or one that starts with a dash is left to CLI11. A new
    // command must be added to this test as well as to `commands`, or it is refused here.
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' && args[0] != "info" &&
        args[0] != "export" && args[0] != "render" && (import == nullptr || args[0] != "import")) {
        std::cerr << "qmxtool: there is no command " << visible_text(args[0])
                  << "; the commands are " << commands << " (see qmxtool --help)\n";
        result.status = 1;
        return result;
    }
    // CLI11 takes a vector of arguments from its back, so the first argument must stand last.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::Success& e) {
        // --help or --version: CLI11 prints them on standard output.
        result.status = app.exit(e);
        return result;
    } catch (const CLI::ParseError& e) {
        // The hint names the command whose options were being read: a bad --size ends in "see
        // qmxtool render --help". With no command parsed it points to the general help.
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
        // Exactly one command is required, so when the other kinds are ruled out it is render.
        c.kind = CommandKind::render;
        if (c.view.fit && (eye->count() > 0 || offset->count() > 0)) {
            std::cerr << "qmxtool: --fit chooses eye_distance and z_offset itself; give it "
                         "without --eye-distance and --z-offset (see qmxtool render --help)\n";
            result.status = 1;
            return result;
        }
        // Both numbers are sure to be found: the text is either the default or one that check_size
        // has accepted.
        std::sscanf(size.c_str(), "%dx%d", &c.view.width, &c.view.height);
        c.view.z_up = up == "z";
        // Without the option the view keeps the value it started with.
        if (eye->count() > 0) {
            c.view.eye_distance = eye_distance;
        }
        if (offset->count() > 0) {
            c.view.z_offset = z_offset;
        }
    }
    // Set only here, after the last check, so an earlier return leaves the caller nothing to run.
    result.run = true;
    result.command = c;
    return result;
}

}  // namespace polyfold::qmxtool
