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
// The file's identity is noted in the directory at the start and compared
// at the end (scene_identity.h).
// `lenient` takes headers as real exporters also write them: the words
// "Named object" and "Tri-mesh" in any case, and empty lines between the
// two lines. `threads` (0: as many as the file's size and the processors
// make worthwhile) scan a regular file in chunks; the entries come out the
// same, appended in file order on the calling thread.
bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient = false, int threads = 1);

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

// Sets VertexCount and FaceCount of every entry from its Tri-mesh line (the
// low 16 bits; declared_vertices and declared_faces keep the whole counts),
// opening and closing the file once per entry. Stops, with the directory's
// scanned_file_changed set, when the file is no longer the scanned one.
void read_declared_counts(const std::string& file_name, ObjectDirectory& dir);

}  // namespace polyfold
