// qmxtool export: the mesh in a format other programs open, chosen by the
// output's extension. The three writers share one preparation of the mesh,
// so a stored (0, 0, 0) normal becomes the same unit vector in each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/replace_file.h"
#include "qmx/reader.h"

namespace polyfold::qmxtool {

using Vec3 = std::array<float, 3>;

struct ExportMesh {
    std::string name;             // the stored name in UTF-8, without its filling blanks
    std::vector<Vec3> positions;  // as stored
    std::vector<Vec3> normals;    // one unit vector per vertex; empty when the file has none
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// The stored integers as floats and every normal as a unit vector. A
// vertex normal of (0, 0, 0) becomes the unit normal of the first face that
// uses the vertex and has a normal; a vertex without such a face (unused, or
// only in faces whose normal is (0, 0, 0) too) gets (0, 0, 1). A file whose
// normals are all (0, 0, 0) has none. The mesh must be consistent.
ExportMesh prepare_export(const qmx::Mesh& mesh);

// The writers, each filling the sink of the output file.
void write_obj(FileSink& sink, const ExportMesh& mesh, const std::string& source_name);
void write_ply(FileSink& sink, const ExportMesh& mesh, const std::string& source_name);
void write_glb(FileSink& sink, const ExportMesh& mesh);

void sink_text(FileSink& sink, const std::string& text);

// Reads `input` and writes `output` in the format of its extension (.obj,
// .ply or .glb, in any case); gives the exit status, 1 with one line on
// standard error for a user-level problem. I/O failures are RuntimeErrors.
int run_export(const std::string& input, const std::string& output);

}  // namespace polyfold::qmxtool
