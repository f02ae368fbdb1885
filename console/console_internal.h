// What the console's own files share beyond its public interface: how a
// console is set up for the streams it is given.
#pragma once

#include "console/console.h"

namespace polyfold {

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

// Sets up `console` afresh for `setup`: a blank screen, the cursor at the
// top left. Touches no terminal modes and no signal handling.
void open_console(Console& console, const ConsoleSetup& setup);

}  // namespace polyfold
