// qmxtool info: what a .qmx file holds and whether it is consistent.
#pragma once

#include <string>

namespace polyfold::qmxtool {

// Prints the report (or with `json` one JSON object) on standard output and
// one line per problem on standard error; gives the exit status: 0 for a
// consistent file, 1 otherwise.
int run_info(const std::string& path, bool json);

}  // namespace polyfold::qmxtool
