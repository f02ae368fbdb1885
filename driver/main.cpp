// polyfold: converts one Tri-mesh object of a 3D Studio ASCII scene into a
// .qmx mesh file. main only sets up the console and turns the one exception
// of the program into its report and exit status; a refused allocation that
// cannot even be reported that way ends through base/out_of_memory.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <string_view>

#include "base/cp437.h"
#include "base/interrupt.h"
#include "base/memory_meter.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/signals.h"
#include "base/standard_output.h"
#include "console/console.h"
#include "driver/help.h"
#include "driver/object_list.h"
#include "driver/options.h"
#include "driver/run.h"

namespace {

// The one line of a runtime error on standard error, unless the run has
// said all already.
void report(const polyfold::RuntimeError& error) {
    if (error.report) {
        // The description may name a file: its control bytes show as glyphs.
        std::fprintf(stderr, "Runtime error %d: %s\n", error.status,
                     polyfold::visible_text(error.description).c_str());
    }
}

// --help and --version print on standard output and clear nothing; output
// that cannot be written is a runtime error.
int answer_info_option(const polyfold::Options& options) {
    try {
        polyfold::write_standard_output(options.help ? polyfold::help_text()
                                                     : "polyfold " POLYFOLD_VERSION "\n");
    } catch (const polyfold::RuntimeError& error) {
        report(error);
        return error.status;
    }
    return 0;
}

// The program behind main's last resort for memory.
int run_program(int argc, char** argv) {
    const polyfold::CommandLine command = polyfold::parse_command_line(argc - 1, argv + 1);
    if (!command.error.empty()) {
        // A usage error of the options is one line, before anything is shown.
        std::fprintf(stderr, "polyfold: %s (see polyfold --help)\n",
                     polyfold::visible_text(command.error).c_str());
        return 1;
    }
    const polyfold::Options& options = command.options;
    if (options.help || options.version) {
        return answer_info_option(options);
    }
    polyfold::install_signal_policy();
    const std::int64_t available = polyfold::system_available_bytes();
    // --list writes plain lines of its own: no screen, no terminal.
    polyfold::Console console;
    if (!options.list) {
        // A run whose questions the options answer reads nothing, and so
        // leaves the terminal alone.
        polyfold::open_standard_console(console, !polyfold::answers_every_question(options));
    }
    int status = 0;
    try {
        try {
            status = options.list ? polyfold::run_list(options, available)
                                  : polyfold::run_conversion(console, options, available);
        } catch (const std::bad_alloc&) {
            // Records have their own report; this is any other allocation.
            throw polyfold::RuntimeError{polyfold::kStatusOutOfMemory, "out of memory", true};
        }
    } catch (const polyfold::RuntimeError& error) {
        // The run is over: a Ctrl-C now could only cut the report short.
        std::signal(SIGINT, SIG_IGN);
        polyfold::interrupt_pending = 0;
        if (error.report) {
            polyfold::move_below_output(console);
        }
        report(error);
        status = error.status;
    }
    polyfold::close_console(console);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    polyfold::install_out_of_memory_handler();
    try {
        return run_program(argc, argv);
    } catch (const std::bad_alloc&) {
        // Refused while the console was being opened, or while an earlier
        // failure was being reported: nothing that needs memory is left to try.
        polyfold::exit_out_of_memory();
    }
}
