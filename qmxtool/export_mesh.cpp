/*
 * Turns a .qmx mesh into an ExportMesh that the writers share, then lets the output's extension
 * pick one of them. The extension is checked before the input is read, and the mesh is prepared in
 * full before replace_file is called, so a writer only has to fill the sink. Face indices are
 * copied without a range check here, which is why prepare_export needs a mesh that has passed
 * read_consistent_mesh.
 */
#include "qmxtool/export_mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <optional>

#include "base/cp437.h"
#include "qmxtool/mesh_figures.h"

namespace polyfold::qmxtool {

namespace {

// A float holds integers exactly only up to 2^24; beyond that the nearest float is stored, so
// 16777217 becomes 16777216.
Vec3 as_floats(const qmx::Triple& t) {
    return {static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z)};
}

// The length must not be 0, or the divisions give NaN; prepare_export asks is_zero before each
// call. The division is done in double and rounded to float once.
Vec3 unit(const qmx::Triple& t) {
    const double l = length(t);
    return {static_cast<float>(t.x / l), static_cast<float>(t.y / l), static_cast<float>(t.z / l)};
}

std::string lower_extension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/mesh" has no extension, while
    // "v1.2/Mesh.OBJ" gives ".obj".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ExportMesh prepare_export(const qmx::Mesh& mesh) {
    ExportMesh out;
    out.name = stored_name_utf8(mesh.header, true);
    out.positions.reserve(mesh.positions.size());
    for (const qmx::Triple& p : mesh.positions) {
        out.positions.push_back(as_floats(p));
    }
    out.faces.reserve(mesh.faces.size());
    for (const qmx::Triple& f : mesh.faces) {
        out.faces.push_back({static_cast<std::uint32_t>(f.x), static_cast<std::uint32_t>(f.y),
                             static_cast<std::uint32_t>(f.z)});
    }
    if (has_no_normals(mesh)) {
        // Empty normals are the sign for "none" that write_obj tests, so this returns before any
        // default vector is added.
        return out;
    }
    // For a vertex without a normal of its own: the first face that uses it
    // and has one.
    std::vector<std::optional<std::size_t>> face_of(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        if (is_zero(mesh.face_normals[i])) {
            continue;
        }
        for (const std::int32_t index : {mesh.faces[i].x, mesh.faces[i].y, mesh.faces[i].z}) {
            auto& first = face_of[static_cast<std::size_t>(index)];
            // Faces are visited in ascending order and a filled entry is kept: if faces 2 and 5
            // both use vertex 7, it keeps 2. The optional is needed because 0 is a valid face
            // number.
            if (!first) {
                first = i;
            }
        }
    }
    out.normals.reserve(mesh.positions.size());
    // This loop pushes one normal for each stored vertex normal and indexes face_of with the same
    // number, so the vertex normals must match the positions in count.
    for (std::size_t i = 0; i < mesh.vertex_normals.size(); ++i) {
        if (!is_zero(mesh.vertex_normals[i])) {
            out.normals.push_back(unit(mesh.vertex_normals[i]));
        } else if (face_of[i]) {
            out.normals.push_back(unit(mesh.face_normals[*face_of[i]]));
        } else {
            out.normals.push_back({0.0f, 0.0f, 1.0f});
        }
    }
    return out;
}

void sink_text(FileSink& sink, const std::string& text) {
    sink_put(sink, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

int run_export(const std::string& input, const std::string& output) {
    const std::string ext = lower_extension(output);
    if (ext != ".obj" && ext != ".ply" && ext != ".glb") {
        std::cerr << problem_line(output, "the extension chooses the format: .obj, .ply or .glb")
                  << '\n';
        return 1;
    }
    const std::optional<qmx::Mesh> mesh = read_consistent_mesh(input);
    if (!mesh) {
        return 1;
    }
    const ExportMesh prepared = prepare_export(*mesh);
    const std::string source = visible_text(base_name(input));
    // The lambda runs inside replace_file and captures by reference, which works because all it
    // uses outlives the call. The extension was checked above, so the last branch can only be
    // .glb.
    const ReplaceResult result = replace_file(output, input, [&](FileSink& sink) {
        if (ext == ".obj") {
            write_obj(sink, prepared, source);
        } else if (ext == ".ply") {
            write_ply(sink, prepared, source);
        } else {
            write_glb(sink, prepared);
        }
    });
    if (result == ReplaceResult::would_replace_input) {
        std::cerr << problem_line(output, "is the input file itself; it is left as it is") << '\n';
        return 1;
    }
    return 0;
}

}  // namespace polyfold::qmxtool
