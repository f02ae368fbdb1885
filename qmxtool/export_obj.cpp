// Wavefront OBJ: "v" lines with the stored positions, "vn" lines with the
// unit normals, "f" lines with 1-based indices (v//vn when there are normals).
#include <cstdio>
#include <string>

#include "qmxtool/export_mesh.h"

namespace polyfold::qmxtool {

namespace {

// Floats with up to nine significant digits read back as the same float;
// the stored integers print as they are.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string vector_line(const char* keyword, const Vec3& v) {
    return std::string(keyword) + " " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]) +
           "\n";
}

}  // namespace

void write_obj(FileSink& sink, const ExportMesh& mesh, const std::string& source_name) {
    sink_text(sink, "# " + source_name +
                        " exported by qmxtool: " + std::to_string(mesh.positions.size()) +
                        " vertices, " + std::to_string(mesh.faces.size()) + " faces" +
                        (mesh.normals.empty() ? ", no normals" : "") + "\n");
    sink_text(sink, "o " + (mesh.name.empty() ? std::string("qmx") : mesh.name) + "\n");
    for (const Vec3& p : mesh.positions) {
        sink_text(sink, vector_line("v", p));
    }
    for (const Vec3& n : mesh.normals) {
        sink_text(sink, vector_line("vn", n));
    }
    const bool normals = !mesh.normals.empty();
    for (const auto& f : mesh.faces) {
        std::string line = "f";
        for (const std::uint32_t index : f) {
            const std::string i = std::to_string(index + 1);
            line += " " + i + (normals ? "//" + i : "");
        }
        sink_text(sink, line + "\n");
    }
}

}  // namespace polyfold::qmxtool
