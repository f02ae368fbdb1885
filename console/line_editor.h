// The line editor: a line typed at a prompt, with echo and editing.
#pragma once

#include <string>

namespace polyfold {

struct Console;

inline constexpr int kLineLimit = 126;  // characters that read_line holds at most

// One line with echo and editing (Backspace, Esc, Enter). At the end of
// input the line ends as Enter would.
std::string read_line(Console& console);

}  // namespace polyfold
