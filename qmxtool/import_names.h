// The names an import needs: the files it writes, the names it stores and
// the escaped fields of its --list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace polyfold::qmxtool {

// The input's name without its extension (the part of the last path
// component from its last "."), with the folder it is in.
std::string without_extension(const std::string& path);

// The last path component without its extension: the name a mesh without
// one of its own (PLY, STL) is stored under.
std::string file_base_name(const std::string& path);

// The .qmx file for one mesh: -o VALUE itself, or the default file's name
// inside VALUE when it is a folder (or ends with "/"); without -o, the
// input without its extension plus ".qmx".
std::string import_output_path(const std::string& input, const std::string* option);

// For --all: `<input without extension>-NAME.qmx` beside the input, or
// `FOLDER/<its last part>-NAME.qmx` with -o FOLDER. In NAME, A-Z, a-z, 0-9,
// ".", "_" and "-" stay and every other byte becomes "_" (an empty name
// becomes "_"); names that collide get -2, -3 and so on.
std::vector<std::string> import_all_paths(const std::string& input, const std::string* folder,
                                          const std::vector<std::string>& object_names);

// A name as one field of a tab-separated line: a tab as \t, a backslash as
// \\, every other control byte and every byte from 0x80 as \xHH.
std::string list_field(std::string_view name);

bool is_folder(const std::string& path);

}  // namespace polyfold::qmxtool
