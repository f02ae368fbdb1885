// Bytes written straight to a descriptor, beside the console: the lines of
// --list on standard output and the copies of error lines on standard error.
#pragma once

#include <string_view>

namespace polyfold {

// Writes all of `bytes`, again after an interrupted write; false (with errno
// set) when the descriptor takes no more.
bool write_all(int fd, std::string_view bytes);

}  // namespace polyfold
