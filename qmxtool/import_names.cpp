/*
 * Derives names by cutting the path's text, without looking at the file system; both callers build
 * on the same stem.
 */
#include "qmxtool/import_names.h"

namespace polyfold::qmxtool {

namespace {

std::size_t last_component(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string without_extension(const std::string& path) {
    const std::size_t start = last_component(path);
    const std::size_t dot = path.find_last_of('.');
    // Only a dot behind the component's first character counts: "a.b/mesh" and "d/.obj" come back
    // whole, "d/a.tar.gz" gives "d/a.tar".
    if (dot == std::string::npos || dot <= start) {
        return path;
    }
    return path.substr(0, dot);
}

std::string file_base_name(const std::string& path) {
    const std::string base = without_extension(path);
    return base.substr(last_component(base));
}

std::string import_default_path(const std::string& input) {
    return without_extension(input) + ".qmx";
}

}  // namespace polyfold::qmxtool
