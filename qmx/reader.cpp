/*
 * Turns the bytes of a .qmx file into a mesh with a list of problems, and a mesh back into bytes.
 * Reading from a path first gathers the bytes in memory, then joins the route for data already
 * there: both end in read_from. That decodes the header, tests the size against its counts, reads
 * the arrays and checks the faces' indices, in this order, because the later steps rely on the
 * size test. A wrong mark is noted without stopping; a size that does not fit ends the reading
 * after the header.
 */
#include "qmx/reader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qmx {

namespace {

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

Problem unreadable(const std::string& why) {
    Problem p;
    p.kind = ProblemKind::unreadable;
    p.message = "cannot read the file: " + why;
    return p;
}

Problem short_file(std::uint64_t size) {
    Problem p;
    p.kind = ProblemKind::short_file;
    p.size = size;
    p.message = "the file is " + plural(size, "byte", "bytes") + " long, shorter than the " +
                std::to_string(kHeaderSize) + "-byte header";
    return p;
}

// The size says how many triples the file holds, and so how many vertices
// and faces it has together, but not how they divide.
Problem size_mismatch(const Header& h, std::uint64_t size) {
    Problem p;
    p.kind = ProblemKind::size_mismatch;
    p.size = size;
    p.expected_size = file_size(h.vertex_count, h.face_count);
    p.message = "the file is " + plural(size, "byte", "bytes") + " long, but the header's " +
                plural(h.vertex_count, "vertex", "vertices") + " and " +
                plural(h.face_count, "face", "faces") + " make " + std::to_string(p.expected_size) +
                " bytes; ";
    // Cannot wrap below zero, because read_from has already turned away sizes under 24. With 8
    // vertices and 12 faces, 504 bytes are expected; a file of 480 has a body of 456 = 19 * 24, so
    // 19 is the implied total, while 490 leaves a remainder and implies none.
    const std::uint64_t body = size - kHeaderSize;
    if (body % (2 * kTripleSize) == 0) {
        p.has_implied_total = true;
        p.implied_total = body / (2 * kTripleSize);
        p.message += p.implied_total == 1 ? "the size fits one vertex or face"
                                          : "the size fits " + std::to_string(p.implied_total) +
                                                " vertices and faces together, however they divide";
    } else {
        p.message += "no number of vertices and faces gives that size";
    }
    return p;
}

Problem wrong_mark(std::uint16_t mark) {
    Problem p;
    p.kind = ProblemKind::wrong_mark;
    p.mark = mark;
    // The constant is what tells a .qmx file from any other: the message
    // says first that this is no such file.
    p.message = "not a .qmx file: the constant is " + std::to_string(mark) + ", not " +
                std::to_string(kHeaderMark);
    return p;
}

Problem too_long() {
    Problem p;
    p.kind = ProblemKind::too_long;
    p.message = "the file goes on past " + std::to_string(kLargestFile) +
                " bytes, longer than any header allows";
    return p;
}

bool outside(std::int32_t index, std::size_t vertices) {
    return index < 0 || static_cast<std::uint64_t>(index) >= vertices;
}

Problem face_index(std::size_t face, Triple t, std::size_t vertices) {
    Problem p;
    p.kind = ProblemKind::face_index;
    p.face = face;
    p.indices = t;
    p.message = "face " + std::to_string(face) + " is (" + std::to_string(t.x) + ", " +
                std::to_string(t.y) + ", " + std::to_string(t.z) + "): ";
    // Kept apart because vertices - 1 is unsigned and would wrap to a huge number at zero.
    if (vertices == 0) {
        p.message += "there are no vertices";
    } else {
        p.message += "an index outside the vertices 0.." + std::to_string(vertices - 1);
    }
    return p;
}

// Checks no bounds itself: the caller must know that `count` triples from `offset` on lie inside
// the data.
void read_array(const std::uint8_t* data, std::uint64_t offset, std::size_t count,
                std::vector<Triple>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = decode_triple(data + offset + i * kTripleSize);
    }
}

// `available` bytes of the file are at `data`; the file itself is `size`
// bytes long (more, when only its start was read). The arrays are read only
// when the size fits the header, which keeps every read inside `available`.
ReadResult read_from(const std::uint8_t* data, std::size_t available, std::uint64_t size) {
    ReadResult r;
    r.mesh.size = size;
    if (size < kHeaderSize || available < kHeaderSize) {
        r.problems.push_back(short_file(size));
        return r;
    }
    Mesh& m = r.mesh;
    m.has_header = true;
    m.header = decode_header(data);
    // Reading goes on after a wrong mark, so one file can report it together with a size mismatch
    // or bad face indices.
    if (m.header.mark != kHeaderMark) {
        r.problems.push_back(wrong_mark(m.header.mark));
    }
    const std::size_t v = m.header.vertex_count;
    const std::size_t f = m.header.face_count;
    if (size != file_size(v, f) || available < size) {
        r.problems.push_back(size_mismatch(m.header, size));
        return r;
    }
    // With 8 vertices and 12 faces the arrays start at 24, 120, 216 and 360, and the last ends at
    // 504, the size just tested.
    read_array(data, positions_offset(), v, m.positions);
    read_array(data, vertex_normals_offset(v), v, m.vertex_normals);
    read_array(data, faces_offset(v), f, m.faces);
    read_array(data, face_normals_offset(v, f), f, m.face_normals);
    // A face gives one problem, however many of its three indices are outside.
    for (std::size_t i = 0; i < f; ++i) {
        const Triple t = m.faces[i];
        if (outside(t.x, v) || outside(t.y, v) || outside(t.z, v)) {
            r.problems.push_back(face_index(i, t, v));
        }
    }
    return r;
}

ReadResult unreadable_result(const std::string& why) {
    ReadResult r;
    r.problems.push_back(unreadable(why));
    return r;
}

std::string error_text(int err) {
    // Streams need not set errno; zero would otherwise give a text that speaks of success.
    return err != 0 ? std::strerror(err) : "input/output error";
}

}  // namespace

ReadResult read_qmx(const std::uint8_t* data, std::size_t size) {
    return read_from(data, size, size);
}

ReadResult read_qmx_file(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        return unreadable_result(ec.message());
    }
    if (fs::is_directory(status)) {
        return unreadable_result("it is a directory");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return unreadable_result(error_text(errno));
    }
    // Nothing past the largest file any header describes needs to be read:
    // a file that long is inconsistent whatever its header says.
    std::vector<std::uint8_t> bytes;
    char buffer[64 * 1024];
    // The bound is inclusive, so the loop ends without a failed read only once at least one byte
    // past the limit has arrived. That byte is what tells a file of exactly the largest size from
    // a longer one.
    while (bytes.size() <= kLargestFile) {
        errno = 0;
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // count, so they are kept before the state is tested.
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (!in) {
            break;
        }
    }
    // Reaching the end sets only eofbit and failbit; badbit means that reading itself failed.
    if (in.bad()) {
        return unreadable_result(error_text(errno));
    }
    if (bytes.size() <= kLargestFile) {
        return read_qmx(bytes.data(), bytes.size());
    }
    // A regular file can tell its full size although only its start was read. No header describes
    // a size this large, so read_from reports a mismatch and leaves the arrays alone. If the file
    // has shrunk meanwhile, it is handled like a stream below.
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec && size >= bytes.size()) {
            return read_from(bytes.data(), bytes.size(), size);
        }
    }
    ReadResult r = read_from(bytes.data(), bytes.size(), bytes.size());
    // The size here is only the number of bytes read so far, so a mismatch message built on it
    // would mislead. The decoded header stays, and the mark is reported again.
    r.problems.clear();
    if (r.mesh.header.mark != kHeaderMark) {
        r.problems.push_back(wrong_mark(r.mesh.header.mark));
    }
    r.problems.push_back(too_long());
    return r;
}

// The header's counts are not compared with the arrays: a mesh whose arrays stayed empty after a
// size mismatch gives the 24 header bytes alone.
std::vector<std::uint8_t> encode_mesh(const Mesh& mesh) {
    std::vector<std::uint8_t> out;
    const auto header = encode_header(mesh.header);
    out.assign(header.begin(), header.end());
    for (const std::vector<Triple>* array :
         {&mesh.positions, &mesh.vertex_normals, &mesh.faces, &mesh.face_normals}) {
        for (const Triple& t : *array) {
            std::uint8_t bytes[kTripleSize];
            encode_triple(bytes, t);
            out.insert(out.end(), bytes, bytes + kTripleSize);
        }
    }
    return out;
}

}  // namespace qmx
