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
// tabs. Every Tri-mesh object of the scene has its line, also one that the
// dialogue's table joins into the entry of the same name before it.
std::string list_line(const SceneObject& object);

// The same line appended to `out`.
void append_list_line(std::string& out, const SceneObject& object);

// Writes the list on standard output, or the error on standard error (and
// nothing on standard output) when the file cannot be opened or holds no
// Tri-mesh object. A strict scan that leaves out objects the lenient
// reading finds says how many on standard error. Returns the exit status; I/O and memory failures
// arrive as RuntimeError, as in a conversion.
int run_list(const Options& options, std::int64_t available_bytes);

}  // namespace polyfold
