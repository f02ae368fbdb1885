// How many processors this process may run on.
#pragma once

namespace polyfold {

// The processors the process may run on (its affinity mask, as taskset or a
// container's CPU set leave it), at least 1.
int usable_processors();

}  // namespace polyfold
