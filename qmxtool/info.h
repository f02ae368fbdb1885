// qmxtool info: what a .qmx file holds and whether it is consistent.
#pragma once

#include <string>
#include <vector>

namespace polyfold::qmxtool {

// Prints the report of each file (or with `json` one JSON object each: on
// one line each when there are several) on standard output, the blocks of
// several files apart by an empty line, and one line per problem on
// standard error, "not a .qmx file" first for a file whose constant is
// wrong; gives the exit status: 0 when every file is consistent, 1 otherwise.
int run_info(const std::vector<std::string>& paths, bool json);

}  // namespace polyfold::qmxtool
