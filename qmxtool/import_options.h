// The import command's place on qmxtool's command line.
#pragma once

#include "qmxtool/import.h"

namespace CLI {
class App;
}

namespace polyfold::qmxtool {

// Adds `import` and its options to qmxtool's command line, filling
// `options` as they are parsed.
CLI::App* add_import_command(CLI::App& app, ImportOptions& options);

}  // namespace polyfold::qmxtool
