// Binary little-endian PLY: per vertex x y z (and nx ny nz when the file has
// normals) as floats, per face a list of three int indices.
#include <cstring>
#include <string>

#include "qmxtool/export_mesh.h"

namespace polyfold::qmxtool {

namespace {

// Shifting picks the bytes by value, so the order is little-endian whatever the host's own: 258 is
// 0x102 and becomes 02 01 00 00.
void put_u32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void put_float(std::uint8_t* out, float value) {
    // memcpy takes the float's bits without breaking the aliasing rules; 1.0 has the bits
    // 0x3F800000 and lands as 00 00 80 3F.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
}

std::string header(const ExportMesh& mesh, const std::string& source_name) {
    std::string h = "ply\nformat binary_little_endian 1.0\n";
    h += "comment " + source_name + " exported by qmxtool\n";
    if (!mesh.name.empty()) {
        h += "obj_info " + mesh.name + "\n";
    }
    h += "element vertex " + std::to_string(mesh.positions.size()) + "\n";
    h += "property float x\nproperty float y\nproperty float z\n";
    // write_ply tests the same condition before it adds the normals; the two must agree, or the
    // vertex bytes would not match the declared properties.
    if (!mesh.normals.empty()) {
        h += "property float nx\nproperty float ny\nproperty float nz\n";
    }
    h += "element face " + std::to_string(mesh.faces.size()) + "\n";
    h += "property list uchar int vertex_indices\nend_header\n";
    return h;
}

}  // namespace

void write_ply(FileSink& sink, const ExportMesh& mesh, const std::string& source_name) {
    sink_text(sink, header(mesh, source_name));
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // Room for six floats of four bytes; `used` ends at 12 without normals and at 24 with
        // them. Normals, when present, must match the positions one for one.
        std::uint8_t bytes[24];
        std::size_t used = 0;
        for (const float c : mesh.positions[i]) {
            put_float(bytes + used, c);
            used += 4;
        }
        if (!mesh.normals.empty()) {
            for (const float c : mesh.normals[i]) {
                put_float(bytes + used, c);
                used += 4;
            }
        }
        sink_put(sink, bytes, used);
    }
    for (const auto& f : mesh.faces) {
        // One count byte and three four-byte indices make 13 bytes. The indices stay 0-based,
        // unlike those of the OBJ export.
        std::uint8_t bytes[13] = {3};
        put_u32(bytes + 1, f[0]);
        put_u32(bytes + 5, f[1]);
        put_u32(bytes + 9, f[2]);
        sink_put(sink, bytes, sizeof bytes);
    }
}

}  // namespace polyfold::qmxtool
