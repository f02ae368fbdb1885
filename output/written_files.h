// The files that one run has written, known by device and inode, so that no
// two objects of a run end in one file, whatever the folder makes of their
// names: a folder that ignores case, or a link under one name that leads to
// another object's file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace polyfold {

// (device, inode) of every file written, with the object whose mesh it holds.
struct WrittenFiles {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> objects;
};

// The object whose mesh this run has already written to the file that
// `path` names now (following links), if any. A path that names no file
// yet names none of them.
std::optional<std::string> written_before(const WrittenFiles& written, const std::string& path);

// Notes the file that `path` names now as holding the mesh of `object`. A
// character device (/dev/null, a terminal) takes any number of meshes and
// is not noted; neither is a path that names no file any more.
void note_written(WrittenFiles& written, const std::string& path, const std::string& object);

}  // namespace polyfold
