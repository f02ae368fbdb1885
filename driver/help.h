// What polyfold tells about itself: the banner that every conversion run
// starts with, the usage block of a wrong argument count, and the text of
// --help.
#pragma once

#include <string_view>

#include "console/console.h"

namespace polyfold {

// The banner: the title line and four credit lines, rows 1 to 5.
void write_banner(Console& console);

// The usage block: an empty line, "ERROR: Parameter missing!", the USE line
// and one line for each of the four numbers, all of them error lines.
void write_usage_block(Console& console);

// The text of --help: what polyfold does, its arguments and options, the
// dialogue and how a pipe answers it, where the output goes, and the exit
// statuses. Every line fits 80 columns. doc/polyfold.1 says the same as a
// manual page.
std::string_view help_text();

}  // namespace polyfold
