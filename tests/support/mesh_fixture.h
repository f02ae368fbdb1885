// A mesh store of its own for tests, and the lists of an entry read back as
// plain values that the test framework compares and prints.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "base/memory_meter.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Prints {x, y, z} in failure messages.
void PrintTo(const Vec3& v, std::ostream* os);

}  // namespace polyfold

namespace polyfold::support {

// The directory with a memory meter that starts with `available` bytes and
// a gauge hook that counts its redraws; every record is released at the end.
struct TestStore {
    MemoryMeter meter;
    ObjectDirectory dir;
    int redraws = 0;

    explicit TestStore(std::int64_t available = std::int64_t{1} << 30);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // A new entry at the end of the directory (its Tri-mesh line is line 1,
    // at offset 0) holding these vertices and faces, in this order.
    ObjectEntry& add(std::string_view name, const std::vector<Vec3>& vertices = {},
                     const std::vector<Vec3>& faces = {});
};

// An entry's lists in list order: the vertex positions, the vertex normals,
// the faces' vertex indices (a, b, c) and the face normals.
std::vector<Vec3> positions(const ObjectEntry& entry);
std::vector<Vec3> vertex_normals(const ObjectEntry& entry);
std::vector<Vec3> face_corners(const ObjectEntry& entry);
std::vector<Vec3> face_normals(const ObjectEntry& entry);

}  // namespace polyfold::support
