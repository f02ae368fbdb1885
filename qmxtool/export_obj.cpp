// Wavefront OBJ: "v" lines with the stored positions, "vn" lines with the
// unit normals, "f" lines with 1-based indices (v//vn when there are normals).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "qmxtool/export_mesh.h"

namespace polyfold::qmxtool {

namespace {

// Room for the longest line: an "f" line of three "i//i" whose indices have
// 10 digits each (71 bytes); a "vn" line of three numbers of at most 15
// characters ("-1.23456789e-38") is 51.
constexpr std::size_t kLineBytes = 80;

// A float as printf's "%.9g" writes it: up to nine significant digits, which
// read back as the same float, and the stored integers as they are.
// Integers below 10^9 (every coordinate a .qmx file holds that is not
// larger) are written as integers, the text "%.9g" gives them.
char* put_number(char* out, float value) {
    if (std::fabs(value) < 1e9f && value == std::trunc(value) &&
        !(value == 0 && std::signbit(value))) {
        return std::to_chars(out, out + 16, static_cast<std::int32_t>(value)).ptr;
    }
    return std::to_chars(out, out + 16, static_cast<double>(value), std::chars_format::general, 9)
        .ptr;
}

void put_vector_line(FileSink& sink, std::string_view keyword, const Vec3& v) {
    char line[kLineBytes];
    char* at = line;
    for (const char ch : keyword) {
        *at++ = ch;
    }
    for (const float c : v) {
        *at++ = ' ';
        at = put_number(at, c);
    }
    *at++ = '\n';
    sink_put(sink, reinterpret_cast<const std::uint8_t*>(line),
             static_cast<std::size_t>(at - line));
}

void put_face_line(FileSink& sink, const std::array<std::uint32_t, 3>& f, bool normals) {
    char line[kLineBytes];
    char* at = line;
    *at++ = 'f';
    for (const std::uint32_t index : f) {
        *at++ = ' ';
        char* const number = at;
        at = std::to_chars(at, at + 10, std::uint64_t{index} + 1).ptr;
        if (normals) {
            const std::ptrdiff_t digits = at - number;
            *at++ = '/';
            *at++ = '/';
            for (std::ptrdiff_t i = 0; i < digits; ++i) {
                at[i] = number[i];
            }
            at += digits;
        }
    }
    *at++ = '\n';
    sink_put(sink, reinterpret_cast<const std::uint8_t*>(line),
             static_cast<std::size_t>(at - line));
}

}  // namespace

void write_obj(FileSink& sink, const ExportMesh& mesh, const std::string& source_name) {
    sink_text(sink, "# " + source_name +
                        " exported by qmxtool: " + std::to_string(mesh.positions.size()) +
                        " vertices, " + std::to_string(mesh.faces.size()) + " faces" +
                        (mesh.normals.empty() ? ", no normals" : "") + "\n");
    sink_text(sink, "o " + (mesh.name.empty() ? std::string("qmx") : mesh.name) + "\n");
    for (const Vec3& p : mesh.positions) {
        put_vector_line(sink, "v", p);
    }
    for (const Vec3& n : mesh.normals) {
        put_vector_line(sink, "vn", n);
    }
    const bool normals = !mesh.normals.empty();
    for (const auto& f : mesh.faces) {
        put_face_line(sink, f, normals);
    }
}

}  // namespace polyfold::qmxtool
