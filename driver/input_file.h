// Opening the scene file, the first thing that every mode does with it (the
// dialogue, --all, --list): the scene is read in several passes, so a pipe,
// a socket or a device (which could be read once, or never ends) is refused
// before anything is read. A directory opens, and its first read reports it.
#pragma once

#include <string>

#include "asc/text_file.h"

namespace polyfold {

enum class InputOpen {
    opened,
    not_found,    // it cannot be opened (missing, no permission, ...)
    not_regular,  // a pipe, a socket, a device, a terminal
};

InputOpen open_scene_file(TextFile& file, const std::string& path);

// The error line of an input that is not a regular file, for the name as shown.
std::string not_regular_message(const std::string& shown_name);

}  // namespace polyfold
