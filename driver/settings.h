// The run's settings, built from the command line's options and positional
// arguments.
#pragma once

#include "base/settings.h"
#include "driver/options.h"

namespace polyfold {

// The settings of a run: the file name and up to four numbers behind it or
// given by name (a missing or unconvertible number, and 0, take the
// default; the 16-bit settings keep the low 16 bits of theirs), the mesh
// file beside the scene or where -o puts it (under --all every object's
// file is its own), and what --lenient, --multiply, --threads and
// --no-centre ask for.
ConversionSettings build_settings(const Options& options);

}  // namespace polyfold
