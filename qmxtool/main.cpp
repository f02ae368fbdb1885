// qmxtool: checks, exports and previews the .qmx meshes that polyfold
// writes. main sets up the signals, runs the command and turns the one
// exception of the project into a one-line report and its exit status.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "base/signals.h"
#include "console/cp437.h"
#include "qmxtool/command_line.h"
#include "qmxtool/export_mesh.h"
#include "qmxtool/info.h"
#include "qmxtool/render.h"

namespace {

// Nothing asks the user anything, so Ctrl-C ends the run at once like every
// other terminating signal: a half-written output file is removed first.
void on_interrupt(int sig) {
    polyfold::remove_file_for_termination();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void end_at_interrupt() {
    struct sigaction old {};
    if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        return;  // started with Ctrl-C ignored: that choice stands
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_interrupt;
    sigaction(SIGINT, &action, nullptr);
}

polyfold::qmxtool::View render_view(const polyfold::qmxtool::Command& c) {
    polyfold::qmxtool::View view;
    view.width = c.width;
    view.height = c.height;
    view.tilt = c.tilt;
    view.turn = c.turn;
    view.fit = c.fit;
    view.eye_distance = c.eye_distance;
    view.z_offset = c.z_offset;
    view.z_up = c.z_up;
    view.right_handed = c.right_handed;
    return view;
}

int run(const polyfold::qmxtool::Command& c) {
    using namespace polyfold::qmxtool;
    switch (c.kind) {
        case CommandKind::info:
            return run_info(c.input, c.json);
        case CommandKind::export_mesh:
            return run_export(c.input, c.output);
        case CommandKind::render:
            return run_render(c.input, c.output, render_view(c));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const polyfold::qmxtool::CommandLine line = polyfold::qmxtool::parse_command_line(args);
    if (!line.run) {
        return line.status;
    }
    polyfold::install_signal_policy();
    end_at_interrupt();
    try {
        try {
            return run(line.command);
        } catch (const std::bad_alloc&) {
            throw polyfold::RuntimeError{polyfold::kStatusOutOfMemory, "out of memory", true};
        }
    } catch (const polyfold::RuntimeError& error) {
        std::fflush(stdout);
        if (error.report) {
            std::fprintf(stderr, "qmxtool: Runtime error %d: %s\n", error.status,
                         polyfold::visible_text(error.description).c_str());
        }
        return error.status;
    }
}
