// The directory of objects: one pass that finds every named Tri-mesh object,
// then the vertex and face counts declared on each object's Tri-mesh line.
#pragma once

#include <string>

#include "asc/text_file.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Reads the open file to its end, appending an entry for every named
// Tri-mesh object, and closes it. Returns whether a Tri-mesh header was seen.
bool scan_directory(TextFile& file, ObjectDirectory& dir);

// Sets VertexCount and FaceCount of every entry from its Tri-mesh line,
// opening and closing the file once per entry.
void read_declared_counts(const std::string& file_name, ObjectDirectory& dir);

}  // namespace polyfold
