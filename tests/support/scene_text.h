// Scene file text for tests: lines joined with the line end under test, the
// header, vertex and face lines as 3D Studio writes them, whole objects, and
// the shipped sample scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mesh/mesh_store.h"

namespace polyfold::support {

// Every line followed by `end`, the last one too.
std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n");

// Named object: "name"
std::string named_object(std::string_view name);
// Tri-mesh, Vertices: 8     Faces: 12
std::string tri_mesh_line(int vertices, int faces);
// Vertex 3: X: 1 Y: 2 Z: 3
std::string vertex_line(int number, Vec3 position);
// Face 0: A:0 B:1 C:2
std::string face_line(int number, Vec3 corners);

// The lines of one Tri-mesh object whose counts declare exactly the
// vertices and faces given: header, Tri-mesh line, the vertex list and the
// face list, each behind its heading.
std::vector<std::string> mesh_object(std::string_view name, const std::vector<Vec3>& vertices,
                                     const std::vector<Vec3>& faces);

// The bytes of examples/scene.asc of the repository: Box01 (8 vertices, 12
// faces), Front Wall (4, 2) and Pyramid (5, 6).
std::string sample_scene();

}  // namespace polyfold::support
