/*
 * Composes scene text from small line builders and loads the shipped sample. mesh_object puts the
 * line builders together into one object's lines, and join turns such lines into the bytes a test
 * writes to a file.
 */
#include "tests/support/scene_text.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace polyfold::support {

std::string join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    // The lines a and b with the default end give "a\r\nb\r\n"; no lines give an empty text.
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

std::string named_object(std::string_view name) {
    // The name goes in as it is, so a quote inside it is not escaped.
    return "Named object: \"" + std::string(name) + "\"";
}

std::string tri_mesh_line(int vertices, int faces) {
    return "Tri-mesh, Vertices: " + std::to_string(vertices) +
           "     Faces: " + std::to_string(faces);
}

std::string vertex_line(int number, Vec3 position) {
    return "Vertex " + std::to_string(number) + ": X: " + std::to_string(position.x) +
           " Y: " + std::to_string(position.y) + " Z: " + std::to_string(position.z);
}

std::string face_line(int number, Vec3 corners) {
    return "Face " + std::to_string(number) + ": A:" + std::to_string(corners.x) +
           " B:" + std::to_string(corners.y) + " C:" + std::to_string(corners.z);
}

std::vector<std::string> mesh_object(std::string_view name, const std::vector<Vec3>& vertices,
                                     const std::vector<Vec3>& faces) {
    std::vector<std::string> lines{
        named_object(name),
        tri_mesh_line(static_cast<int>(vertices.size()), static_cast<int>(faces.size())),
        "Vertex list:"};
    // Numbers start at 0 and follow the vector, so a face corner of 2 means vertices[2].
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        lines.push_back(vertex_line(static_cast<int>(i), vertices[i]));
    }
    lines.emplace_back("Face list:");
    for (std::size_t i = 0; i < faces.size(); ++i) {
        lines.push_back(face_line(static_cast<int>(i), faces[i]));
    }
    return lines;
}

std::string sample_scene() {
    const std::string path = std::string(POLYFOLD_SOURCE_DIR) + "/examples/scene.asc";
    // Binary mode keeps the line ends as they are stored.
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the stream buffer directly and leave the stream's state alone, so !in
    // reports a failed open, and the second test catches a file that gave no bytes.
    if (!in || bytes.empty()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

}  // namespace polyfold::support
