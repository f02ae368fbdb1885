// The .qmx mesh layout, written down once: a 24-byte header, then four
// arrays of little-endian signed 32-bit triples (vertex positions, vertex
// normals, faces as 0-based vertex indices, face normals). Every integer is
// little-endian two's complement, without padding.
//
// This folder depends on the C++17 standard library alone, so that a
// renderer can take it as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qmx {

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kTripleSize = 12;           // three signed 32-bit values
inline constexpr std::size_t kNameBytes = 9;             // name characters stored, blank-filled
inline constexpr std::uint8_t kShortestNameLength = 10;  // the length byte never says less
inline constexpr std::uint16_t kHeaderMark = 14;         // the constant at offset 10

// Header offsets.
inline constexpr std::size_t kNameLengthOffset = 0;
inline constexpr std::size_t kNameOffset = 1;
inline constexpr std::size_t kMarkOffset = 10;
inline constexpr std::size_t kVertexCountOffset = 12;
inline constexpr std::size_t kFaceCountOffset = 14;
inline constexpr std::size_t kEyeDistanceOffset = 16;
inline constexpr std::size_t kZOffsetOffset = 20;

struct Header {
    std::uint8_t name_length = kShortestNameLength;  // the name's length, at least 10
    std::array<char, kNameBytes> name{};             // its first nine characters, blank-filled
    std::uint16_t mark = kHeaderMark;
    std::uint16_t vertex_count = 0;
    std::uint16_t face_count = 0;
    std::int32_t eye_distance = 0;
    std::int32_t z_offset = 0;
};

struct Triple {
    std::int32_t x = 0, y = 0, z = 0;
};

// The header of an object of this name: the length byte says the name's
// length, but never less than 10 and never more than 255; the tenth and
// later characters are not stored.
Header make_header(std::string_view object_name, std::uint16_t vertex_count,
                   std::uint16_t face_count, std::int32_t eye_distance, std::int32_t z_offset);

std::array<std::uint8_t, kHeaderSize> encode_header(const Header& header);
Header decode_header(const std::uint8_t* bytes);  // kHeaderSize bytes

void encode_triple(std::uint8_t* out, Triple t);  // kTripleSize bytes
Triple decode_triple(const std::uint8_t* bytes);

// Where each array starts, and the whole size, for V vertices and F faces.
constexpr std::uint64_t positions_offset() {
    return kHeaderSize;
}
constexpr std::uint64_t vertex_normals_offset(std::uint64_t vertices) {
    return kHeaderSize + kTripleSize * vertices;
}
constexpr std::uint64_t faces_offset(std::uint64_t vertices) {
    return kHeaderSize + 2 * kTripleSize * vertices;
}
constexpr std::uint64_t face_normals_offset(std::uint64_t vertices, std::uint64_t faces) {
    return faces_offset(vertices) + kTripleSize * faces;
}
constexpr std::uint64_t file_size(std::uint64_t vertices, std::uint64_t faces) {
    return kHeaderSize + 2 * kTripleSize * (vertices + faces);
}

}  // namespace qmx
