// One run of the converter: the phases in their fixed order, from the banner
// to the released records. Returns the exit status; I/O and memory failures
// arrive as RuntimeError and are left to the caller.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "driver/options.h"

namespace polyfold {

// The run that the command line's options and positional arguments ask for;
// `available_bytes` is the memory available for records at start-up.
int run_conversion(Console& console, const Options& options, std::int64_t available_bytes);

}  // namespace polyfold
