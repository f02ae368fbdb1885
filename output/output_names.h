// Where the mesh files go: beside the scene under its name, or where the
// command line says: -o names the file or a folder for it, and --all gives
// every object a file of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold {

// The input file name without its last four characters, whatever they are;
// a name of three characters or fewer stays as it is.
std::string output_base_name(std::string_view file_name);

// The mesh file that -o VALUE names: VALUE itself, or, when VALUE is a
// folder (or ends with "/"), the default file's name inside it.
std::string output_path_from_option(const std::string& value, const std::string& default_path);

// An object name as a part of a file name: A-Z, a-z, 0-9, ".", "_" and "-"
// stay, every other byte becomes "_", and an empty name becomes "_".
std::string file_name_part(std::string_view object_name);

// For --all, the base names of every object's file, in the order of `names`:
// `<default base>-<object>` beside the input, or `<folder>/<last part of
// the default base>-<object>` with a folder. Names that collide, also when
// they differ in case alone (a folder may ignore case: vfat, exFAT, an SMB
// share, casefolded ext4), get -2, -3 and so on, the smallest number that
// keeps them apart; each file name is cut so that it fits the folder's
// limit for a name together with the extra characters of the temporary
// file that the writer makes beside it. Takes time linear in the objects.
std::vector<std::string> all_output_bases(const std::vector<std::string>& names,
                                          const std::string& default_base,
                                          const std::optional<std::string>& folder);

// Whether `path` names an existing folder.
bool is_folder(const std::string& path);

}  // namespace polyfold
