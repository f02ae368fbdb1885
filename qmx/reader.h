// Reading a .qmx mesh: the header as stored, the four arrays as flat
// vectors, and every problem found on the way. Nothing is guessed: when the
// size does not fit the header's counts, the arrays stay empty, because the
// size alone cannot say where the vertices end and the faces begin.
//
// C++17 and the standard library alone, like the layout it reads through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qmx/layout.h"

namespace qmx {

inline bool operator==(const Triple& a, const Triple& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const Triple& a, const Triple& b) {
    return !(a == b);
}

// The largest file any header describes: 65535 vertices and 65535 faces.
inline constexpr std::uint64_t kLargestFile = file_size(0xFFFF, 0xFFFF);

enum class ProblemKind {
    unreadable,     // the file could not be opened or read (missing, a folder, no permission)
    too_long,       // a stream that goes on past kLargestFile bytes (a pipe, a device);
                    // Mesh::size is then the number of bytes read
    short_file,     // fewer bytes than the header
    size_mismatch,  // the size is not 24 + 24 * (V + F) for the header's V and F
    wrong_mark,     // the constant at offset 10 is not 14
    face_index,     // a face names a vertex outside the vertex array
};

struct Problem {
    ProblemKind kind = ProblemKind::unreadable;
    std::string message;  // one line, without the file's name: "the file is 10 bytes, ..."

    // What the message says, for programs:
    std::uint64_t size = 0;           // short_file, size_mismatch: the file's size
    std::uint64_t expected_size = 0;  // size_mismatch: the size the header's counts give
    bool has_implied_total = false;   // size_mismatch: the size fits some V + F ...
    std::uint64_t implied_total = 0;  // ... namely this many vertices and faces together
    std::uint16_t mark = 0;           // wrong_mark: the value found
    std::size_t face = 0;             // face_index: the face's position in the face array
    Triple indices;                   // face_index: its three indices
};

struct Mesh {
    bool has_header = false;  // false when the file is shorter than the header
    Header header;            // as stored, when has_header
    std::uint64_t size = 0;   // the file's size in bytes

    // Read only when the size fits the header's counts; then they hold
    // header.vertex_count and header.face_count entries.
    std::vector<Triple> positions;
    std::vector<Triple> vertex_normals;
    std::vector<Triple> faces;  // 0-based indices into positions
    std::vector<Triple> face_normals;
};

struct ReadResult {
    Mesh mesh;
    std::vector<Problem> problems;  // in the order found; empty for a consistent file

    bool consistent() const { return problems.empty(); }
};

// Reads a whole file held in memory. Any bytes at all are safe to give it.
ReadResult read_qmx(const std::uint8_t* data, std::size_t size);

// Reads the file at `path`. A file whose size does not fit its header is not
// read beyond its header.
ReadResult read_qmx_file(const std::string& path);

// The file's bytes again, from a mesh whose arrays were read: the header as
// stored, then the four arrays. Writing a consistent file's ReadResult gives
// back exactly the bytes it was read from.
std::vector<std::uint8_t> encode_mesh(const Mesh& mesh);

}  // namespace qmx
