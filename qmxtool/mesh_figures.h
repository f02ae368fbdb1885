// What every qmxtool command needs around a .qmx file: reading it with its
// problems told as lines, the stored name for people, and the figures that
// info shows and render puts in its caption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "qmx/reader.h"

namespace polyfold::qmxtool {

// "qmxtool: FILE: what is wrong", for standard error.
std::string problem_line(const std::string& path, const std::string& message);

// The mesh of a consistent file. Otherwise one line on standard error, the
// first problem and how many more there are, and nothing.
std::optional<qmx::Mesh> read_consistent_mesh(const std::string& path);

// The nine stored name characters shown through their CP437 glyphs, as the
// converter's screen shows them; `trimmed` drops the blanks that fill it.
std::string stored_name_utf8(const qmx::Header& header, bool trimmed);

// "1 face", "2 faces": a count with the word for it.
std::string counted(std::uint64_t n, const char* one, const char* many);

// True when the reader read the arrays: the size fits the header's counts.
bool arrays_read(const qmx::Mesh& mesh);

bool is_zero(const qmx::Triple& t);
double length(const qmx::Triple& t);

// True when (B - A) x (C - A) of the stored positions is the zero vector,
// computed exactly. The indices must lie inside the positions.
bool is_degenerate(const qmx::Mesh& mesh, const qmx::Triple& face);

// The lengths of an array of normals.
struct LengthRange {
    std::size_t count = 0;
    std::size_t zero = 0;               // how many are (0, 0, 0)
    double min = 0, max = 0, mean = 0;  // over all of them, zeros included
    bool any_normal() const { return count > zero; }
};

// The figures of a mesh whose arrays were read.
struct MeshFigures {
    bool has_positions = false;
    qmx::Triple low, high;       // the bounding box
    double mean[3] = {0, 0, 0};  // the mean of the positions
    bool has_faces = false;
    std::int32_t lowest_index = 0;  // the range of every face index stored
    std::int32_t highest_index = 0;
    std::size_t degenerate_faces = 0;  // zero cross product, among faces with valid indices
    std::size_t unused_vertices = 0;   // named by no face
    LengthRange face_normals;
    LengthRange vertex_normals;
};

MeshFigures mesh_figures(const qmx::Mesh& mesh);

// True when every stored normal, of faces and of vertices, is (0, 0, 0): the
// converter was told not to make normals.
bool has_no_normals(const qmx::Mesh& mesh);

// A number for people: at most two decimals, without trailing zeros.
std::string decimal(double value);

}  // namespace polyfold::qmxtool
