/*
 * Builds small meshes in memory and flattens the store's linked lists into vectors. A test fills a
 * store through add, runs mesh code on the entry it gets back, then compares the vectors with
 * expected values. The readers copy, so a vector keeps its values when the entry changes later.
 */
#include "tests/support/mesh_fixture.h"

namespace polyfold {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Vec3.
void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "{" << v.x << ", " << v.y << ", " << v.z << "}";
}

}  // namespace polyfold

namespace polyfold::support {

TestStore::TestStore(std::int64_t available) {
    meter.available_at_start = available;
    // The directory now points at a sibling member and its hook captures this, so a store must
    // stay at one address; hence the deleted copies.
    dir.meter = &meter;
    dir.on_change = [this] { ++redraws; };
}

TestStore::~TestStore() {
    // Runs while meter and dir still exist, as members are destroyed after this body.
    release_all(dir);
}

ObjectEntry& TestStore::add(std::string_view name, const std::vector<Vec3>& vertices,
                            const std::vector<Vec3>& faces) {
    ObjectEntry& entry = append_entry(dir, name, 1, 0);
    for (const Vec3& v : vertices) {
        append_vertex(dir, entry, v.x, v.y, v.z);
    }
    for (const Vec3& f : faces) {
        append_face(dir, entry, f.x, f.y, f.z);
    }
    return entry;
}

std::vector<Vec3> positions(const ObjectEntry& entry) {
    std::vector<Vec3> out;
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        out.push_back({v->x, v->y, v->z});
    }
    return out;
}

std::vector<Vec3> vertex_normals(const ObjectEntry& entry) {
    std::vector<Vec3> out;
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        out.push_back({v->nx, v->ny, v->nz});
    }
    return out;
}

std::vector<Vec3> face_corners(const ObjectEntry& entry) {
    std::vector<Vec3> out;
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        out.push_back({f->a, f->b, f->c});
    }
    return out;
}

std::vector<Vec3> face_normals(const ObjectEntry& entry) {
    std::vector<Vec3> out;
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        out.push_back({f->nx, f->ny, f->nz});
    }
    return out;
}

}  // namespace polyfold::support
