// --all: every object of the table into its own file, one normals answer
// for all, and a summary line.
#pragma once

#include "driver/options.h"
#include "driver/run_phases.h"

namespace polyfold {

// Converts every object of the scanned directory; false when any object
// failed, or none was there to convert. A user-level failure of one object
// leaves its records released and the others go on.
bool convert_all(Run& run, const Options& options);

}  // namespace polyfold
