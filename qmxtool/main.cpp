// qmxtool: checks, exports, previews and imports the .qmx meshes that
// polyfold writes. main sets up the signals, runs the command and turns the
// one exception of the project into a one-line report and its exit status; a
// refused allocation that cannot even be reported that way ends through
// base/out_of_memory.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/signals.h"
#include "base/standard_output.h"
#include "qmxtool/command_line.h"
#include "qmxtool/export_mesh.h"
#include "qmxtool/import.h"
#include "qmxtool/info.h"
#include "qmxtool/render.h"

namespace {

// The command line's parser has globals that allocate as they are built,
// before main: a refusal among them ends with the report too.
[[gnu::constructor(101)]] void handle_refusals_from_the_start() {
    polyfold::handle_out_of_memory_before_main("qmxtool: ");
}

int run(const polyfold::qmxtool::Command& c) {
    using namespace polyfold::qmxtool;
    switch (c.kind) {
        case CommandKind::info:
            return run_info(c.inputs, c.json);
        case CommandKind::export_mesh:
            return run_export(c.input, c.output);
        case CommandKind::render:
            return run_render(c.input, c.output, c.view);
        case CommandKind::import_mesh:
#ifdef QMXTOOL_IMPORT
            return run_import(c.import);
#else
            return 1;  // the command line has no import without assimp
#endif
    }
    return 1;
}

// The one line of a runtime error, unless the run has said all already; the
// error's status.
int report(const polyfold::RuntimeError& error) {
    std::fflush(stdout);
    if (error.report) {
        std::fprintf(stderr, "qmxtool: Runtime error %d: %s\n", error.status,
                     polyfold::visible_text(error.description).c_str());
    }
    return error.status;
}

int run_program(int argc, char** argv) {
    try {
        try {
            const std::vector<std::string> args(argv + 1, argv + argc);
            const polyfold::qmxtool::CommandLine line = polyfold::qmxtool::parse_command_line(args);
            if (!line.run) {
                // The help or the version must have reached standard output.
                polyfold::finish_standard_output();
                return line.status;
            }
            // Nothing asks the user anything, so Ctrl-C ends the run at once
            // like every other terminating signal: a half-written output file
            // is removed first.
            polyfold::install_signal_policy(polyfold::CtrlC::ends_process);
            const int status = run(line.command);
            polyfold::finish_standard_output();  // info's report must have arrived
            return status;
        } catch (const std::bad_alloc&) {
            throw polyfold::RuntimeError{polyfold::kStatusOutOfMemory, "out of memory", true};
        }
    } catch (const polyfold::RuntimeError& error) {
        return report(error);
    }
}

}  // namespace

int main(int argc, char** argv) {
    polyfold::install_out_of_memory_handler();
    try {
        return run_program(argc, argv);
    } catch (const std::bad_alloc&) {
        // Refused while an earlier failure was being reported: nothing that
        // needs memory is left to try.
        polyfold::exit_out_of_memory();
    }
}
