// The directory of objects: one pass that finds every named Tri-mesh object,
// then the vertex and face counts declared on each object's Tri-mesh line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asc/text_file.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Reads the open file to its end, appending an entry for every named
// Tri-mesh object, and closes it. Returns whether a Tri-mesh header was seen.
// `lenient` takes headers as real exporters also write them: the words
// "Named object" and "Tri-mesh" in any case, and empty lines between the
// two lines.
bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient = false);

// What a lenient scan would find in a file that the strict one rejects:
// the number of Tri-mesh objects, whether any of them stands apart from its
// Tri-mesh line, and the first mark written in another case ("Named
// Object:", "TRI-MESH"), if any. Opens and closes the file itself.
struct LenientFinding {
    int objects = 0;
    bool apart = false;
    std::string spelled_otherwise;
};
LenientFinding find_lenient_objects(const std::string& file_name);

// Sets VertexCount and FaceCount of every entry from its Tri-mesh line,
// opening and closing the file once per entry.
void read_declared_counts(const std::string& file_name, ObjectDirectory& dir);

// The counts of a Tri-mesh line as whole numbers, where an entry keeps their
// low 16 bits: found as read_declared_counts finds them, each the value of
// its digits (0 when there are none, or more than 64 bits of them).
struct WholeCounts {
    std::uint64_t vertices = 0;
    std::uint64_t faces = 0;
};

// The whole counts of every entry, in directory order, from one opening of
// the file.
std::vector<WholeCounts> read_whole_counts(const std::string& file_name,
                                           const ObjectDirectory& dir);

}  // namespace polyfold
