// The names an import needs beyond polyfold's (output/output_names.h): its
// default file is the input without its extension, which is not polyfold's
// cut of four characters, since a mesh file's extension has any length.
#pragma once

#include <string>

namespace polyfold::qmxtool {

// The input's name without its extension (the part of the last path
// component from its last "."), with the folder it is in. A name whose
// only "." leads it (".obj") is its own stem.
std::string without_extension(const std::string& path);

// The last path component without its extension: the name a mesh without
// one of its own (PLY, STL) is stored under.
std::string file_base_name(const std::string& path);

// The .qmx file of one mesh without -o: the input without its extension,
// plus ".qmx".
std::string import_default_path(const std::string& input);

}  // namespace polyfold::qmxtool
