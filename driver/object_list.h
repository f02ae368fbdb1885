// --list: the scene's objects for scripts, one line each, without the banner
// and the dialogue.
#pragma once

#include <cstdint>
#include <string>

#include "asc/directory_scan.h"
#include "driver/options.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// One line: the name in C escapes (base/escaped_name.h), the whole declared
// vertex and face counts and the number of the Tri-mesh line, separated by
// tabs.
std::string list_line(const ObjectEntry& entry);

// Writes the list on standard output, or the error on standard error (and
// nothing on standard output) when the file cannot be opened or holds no
// Tri-mesh object. Returns the exit status; I/O and memory failures arrive as
// RuntimeError, as in a conversion.
int run_list(const Options& options, std::int64_t available_bytes);

}  // namespace polyfold
