// qmxtool's command line: one of the commands info, export, render and
// import, with its file names and options.
#pragma once

#include <string>
#include <vector>

#include "qmxtool/import.h"
#include "qmxtool/render.h"

namespace polyfold::qmxtool {

enum class CommandKind { info, export_mesh, render, import_mesh };

struct Command {
    CommandKind kind = CommandKind::info;
    std::string input;                // the .qmx file
    std::vector<std::string> inputs;  // info's .qmx files
    std::string output;               // export and render: the file to write
    bool json = false;                // info --json
    View view;                        // render: --size, --turn, --tilt, --fit, --up, ...
    ImportOptions import;             // import: its file and options
};

inline constexpr int kLargestImageSide = 8192;

// What the command line asks for: a command to run, or an exit with
// `status` after --help, --version or a usage error, whose message has
// already been printed (help and version on standard output, one error line
// on standard error).
struct CommandLine {
    bool run = false;
    int status = 0;
    Command command;
};

CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace polyfold::qmxtool
