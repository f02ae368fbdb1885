/*
 * Turns an ImportScene into one string of bytes and back, checking each length against the bytes
 * that remain. Counts stand ahead of what they count, and the fields have no tags, so encoder and
 * decoder must change together and in the same order. Numbers, positions and triangles are copied
 * as they lie in memory, which suits two processes of one program on one machine but not a file to
 * keep.
 */
#include "qmxtool/import_scene.h"

#include <cstring>

namespace polyfold::qmxtool {

namespace {

constexpr std::uint32_t kMagic = 0x51494d50;  // "QIMP"

void put_u32(std::string& out, std::uint32_t v) {
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    out.append(bytes, 4);
}

void put_bytes(std::string& out, const void* data, std::size_t size) {
    if (size > 0) {
        out.append(static_cast<const char*>(data), size);
    }
}

void put_text(std::string& out, const std::string& text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads the bytes front to back; every read says whether there was enough.
struct Cursor {
    // A view of the caller's bytes that shrinks from the front; those bytes must outlive the
    // cursor.
    std::string_view rest;

    bool u32(std::uint32_t& v) {
        if (rest.size() < 4) {
            return false;
        }
        // Copied because texts of any length come before it, so the number may lie at an unaligned
        // address.
        std::memcpy(&v, rest.data(), 4);
        rest.remove_prefix(4);
        return true;
    }
    bool text(std::string& out) {
        std::uint32_t size = 0;
        // On failure the length may already be consumed, so a caller must stop at the first false.
        if (!u32(size) || rest.size() < size) {
            return false;
        }
        out.assign(rest.substr(0, size));
        rest.remove_prefix(size);
        return true;
    }
    // `size` bytes that count() has found to be there.
    void copy(void* to, std::size_t size) {
        // data() of an empty vector may be null, which memcpy() must not be given even for zero
        // bytes.
        if (size > 0) {
            std::memcpy(to, rest.data(), size);
            rest.remove_prefix(size);
        }
    }
    // A count of records of `record_size` bytes that the rest can hold.
    bool count(std::uint32_t& n, std::size_t record_size) {
        // Dividing avoids the overflow that n * record_size could have, and it bounds the resize()
        // that follows by the bytes present. With 40 bytes left and records of 12, a count of 3
        // passes and 4 fails.
        return u32(n) && n <= rest.size() / record_size;
    }
};

enum class PartRead { read, cut_short, missing_vertex };

// Reads the fields in the order in which encode_scene() writes them. The 12 must stay equal to
// sizeof(Position) and sizeof(Triangle), which the encoder uses.
PartRead decode_part(Cursor& in, ImportPart& part) {
    std::uint32_t vertices = 0;
    if (!in.text(part.mesh_name) || !in.count(vertices, 12)) {
        return PartRead::cut_short;
    }
    part.positions.resize(vertices);
    in.copy(part.positions.data(), std::size_t{vertices} * 12);
    std::uint32_t triangles = 0;
    if (!in.count(triangles, 12)) {
        return PartRead::cut_short;
    }
    part.triangles.resize(triangles);
    in.copy(part.triangles.data(), std::size_t{triangles} * 12);
    // With 4 vertices the indices 0 to 3 pass; with none, any triangle fails. After this, an index
    // can be used on `positions` without another check.
    for (const Triangle& t : part.triangles) {
        if (t[0] >= vertices || t[1] >= vertices || t[2] >= vertices) {
            return PartRead::missing_vertex;
        }
    }
    return in.u32(part.other_faces) ? PartRead::read : PartRead::cut_short;
}

}  // namespace

std::string encode_scene(const ImportScene& scene) {
    std::string out;
    put_u32(out, kMagic);
    put_u32(out, static_cast<std::uint32_t>(scene.objects.size()));
    for (const ImportObject& object : scene.objects) {
        put_text(out, object.node_name);
        put_text(out, object.path);
        put_u32(out, static_cast<std::uint32_t>(object.parts.size()));
        for (const ImportPart& part : object.parts) {
            put_text(out, part.mesh_name);
            put_u32(out, static_cast<std::uint32_t>(part.positions.size()));
            put_bytes(out, part.positions.data(), part.positions.size() * sizeof(Position));
            put_u32(out, static_cast<std::uint32_t>(part.triangles.size()));
            put_bytes(out, part.triangles.data(), part.triangles.size() * sizeof(Triangle));
            put_u32(out, part.other_faces);
        }
    }
    return out;
}

DecodedScene decode_scene(std::string_view bytes) {
    DecodedScene result;
    Cursor in{bytes};
    std::uint32_t magic = 0;
    std::uint32_t objects = 0;
    // The smallest object: two empty texts and a count of parts.
    if (!in.u32(magic) || magic != kMagic || !in.count(objects, 12)) {
        result.problem = "the reader's answer has no scene in it";
        return result;
    }
    ImportScene scene;
    // At most one object per 12 bytes of input, so a damaged count cannot ask for memory out of
    // proportion.
    scene.objects.resize(objects);
    for (ImportObject& object : scene.objects) {
        std::uint32_t parts = 0;
        // The smallest part: an empty name and three counts.
        if (!in.text(object.node_name) || !in.text(object.path) || !in.count(parts, 16)) {
            result.problem = "the reader's answer is cut short";
            return result;
        }
        object.parts.resize(parts);
        for (ImportPart& part : object.parts) {
            const PartRead read = decode_part(in, part);
            if (read != PartRead::read) {
                result.problem = read == PartRead::missing_vertex
                                     ? "assimp read faces that name missing vertices; the file "
                                       "may be damaged"
                                     : "the reader's answer is cut short";
                return result;
            }
        }
    }
    // Bytes left over mean that the two ends disagree about the format, so the scene is refused
    // even though it was decoded.
    if (!in.rest.empty()) {
        result.problem = "the reader's answer has bytes behind its scene";
        return result;
    }
    // The scene is handed over only here, so each earlier return carries a problem and no
    // half-filled scene.
    result.scene = std::move(scene);
    return result;
}

}  // namespace polyfold::qmxtool
