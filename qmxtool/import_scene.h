// The scene of a file to import, as a child process reads it with assimp:
// every node that has meshes, with its meshes' positions already moved by
// the transforms of the nodes above it (below the root), and their
// triangles. The child hands it over as bytes, which the parent checks like
// any other input before it believes a number of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold::qmxtool {

using Position = std::array<float, 3>;
using Triangle = std::array<std::uint32_t, 3>;

// One mesh of a node (assimp makes one mesh per material).
struct ImportPart {
    std::string mesh_name;
    std::vector<Position> positions;  // in the source's vertex order, transformed
    std::vector<Triangle> triangles;  // indices into positions
    std::uint32_t other_faces = 0;    // points and lines, which a .qmx cannot hold
};

// A node with meshes: one object of the scene.
struct ImportObject {
    std::string node_name;
    std::string path;  // the node names from the root down to it, joined by "/"
    std::vector<ImportPart> parts;
};

struct ImportScene {
    std::vector<ImportObject> objects;  // in the order of a depth-first walk from the root
};

// The scene as the bytes that cross from the child to the parent.
std::string encode_scene(const ImportScene& scene);

// The scene of those bytes, or the reason why they are no scene: every count
// is checked against the bytes that are left and every index against its
// mesh's vertices before anything is allocated for it.
struct DecodedScene {
    std::optional<ImportScene> scene;
    std::string problem;
};
DecodedScene decode_scene(std::string_view bytes);

}  // namespace polyfold::qmxtool
