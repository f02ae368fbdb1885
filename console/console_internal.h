// What the console's own files share beyond its public interface: how a
// console is set up for the streams it is given, and the one way to its
// renderer.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "console/console.h"

namespace polyfold {

enum class RendererKind {
    terminal,    // ANSI sequences, only what changed
    transcript,  // plain lines for logs and pipes
};

// The renderer and the streams of a console: as open_standard_console finds
// them for the process, or as the console's test support gives them.
struct ConsoleSetup {
    RendererKind renderer = RendererKind::transcript;
    int rows = kDefaultScreenRows;
    int out_fd = -1;
    int in_fd = -1;  // -1: no input; every key read is the end of input
    bool in_is_terminal = false;
    bool out_is_terminal = false;
    int out_columns = 0;  // the width of the output terminal; 0 when unknown
};

// What the process's standard output reports of its size: nothing when it
// is no terminal or its size cannot be read.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// Fits `setup` to an output terminal of `size` (none: not a terminal, or a
// size that cannot be read): the screen is drawn on a terminal that holds
// its 80 columns and the memory read-out's row; any other output gets the
// transcript.
void fit_to_terminal(ConsoleSetup& setup, const std::optional<TerminalSize>& size);

// Sets up `console` afresh for `setup`: a blank screen, the cursor at the
// top left. Touches no terminal modes and no signal handling.
void open_console(Console& console, const ConsoleSetup& setup);

// True while what is written is kept out of the transcript.
inline bool quiet(const Console& console) {
    return console.flow.quiet != 0;
}

// Runs `event` with the renderer chosen at open: each console operation
// reaches the renderer through one call, with the model's changes inside.
template <typename Event>
decltype(auto) with_renderer(Console& console, Event&& event) {
    return std::visit(std::forward<Event>(event), console.renderer);
}

}  // namespace polyfold
