// The import command's place on qmxtool's command line.
#pragma once

#include <cstdint>
#include <string>

#include "qmxtool/import.h"

namespace CLI {
class App;
}

namespace polyfold::qmxtool {

// Adds `import` and its options to qmxtool's command line, filling
// `options` as they are parsed.
CLI::App* add_import_command(CLI::App& app, ImportOptions& options);

// The value of a whole number of an option, from `low` to `high`: an empty
// text when it is one, the usage error otherwise.
std::string parse_import_number(const std::string& text, std::int64_t low, std::int64_t high,
                                std::int64_t& value);

}  // namespace polyfold::qmxtool
