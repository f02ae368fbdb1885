// polyfold: converts one Tri-mesh object of a 3D Studio ASCII scene into a
// .qmx mesh file. main only sets up the console and turns the one exception
// of the program into its report and exit status; a refused allocation that
// cannot even be reported that way ends through base/out_of_memory.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/interrupt.h"
#include "base/memory_meter.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/signals.h"
#include "console/console.h"
#include "console/cp437.h"
#include "driver/run.h"

namespace {

// --help and --version, when alone, print on standard output and clear nothing.
bool answer_info_option(const char* arg) {
    if (std::strcmp(arg, "--version") == 0) {
        std::printf("polyfold %s\n", POLYFOLD_VERSION);
        return true;
    }
    if (std::strcmp(arg, "--help") == 0) {
        polyfold::Console console;
        polyfold::open_plain_console(console, STDOUT_FILENO);
        polyfold::write_usage_lines(console);
        polyfold::flush(console);
        return true;
    }
    return false;
}

// The program behind main's last resort for memory.
int run_program(int argc, char** argv) {
    if (argc == 2 && answer_info_option(argv[1])) {
        return 0;
    }
    polyfold::install_signal_policy();
    const std::int64_t available = polyfold::system_available_bytes();
    polyfold::Console console;
    polyfold::open_standard_console(console);
    int status = 0;
    try {
        try {
            status = polyfold::run_conversion(console, argc - 1, argv + 1, available);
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
            // The description may name a file: its control bytes show as glyphs.
            std::fprintf(stderr, "Runtime error %d: %s\n", error.status,
                         polyfold::visible_text(error.description).c_str());
        }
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
