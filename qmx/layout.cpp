/*
 * Converts headers and triples to and from little-endian bytes, using shifts so that the result
 * does not depend on the byte order or struct layout of the host. Encoding and decoding share the
 * same offset constants and must be changed together to stay inverses. The functions that take a
 * byte pointer do not check its length; callers must supply enough bytes.
 */
#include "qmx/layout.h"

#include <algorithm>

namespace qmx {

namespace {

void put_u16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
    out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint16_t get_u16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

std::uint32_t get_u32(const std::uint8_t* in) {
    // Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would
    // not fit a signed int.
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// Two's complement without relying on the conversion of out-of-range values.
std::int32_t as_signed(std::uint32_t value) {
    if (value <= 0x7FFFFFFFu) {
        return static_cast<std::int32_t>(value);
    }
    // Here value is at least 2^31. For 0xFFFFFFFF the difference is 2147483647 and the two
    // subtractions give -1; for 0x80000000 they give -2147483648, with no step leaving the 32-bit
    // range.
    return static_cast<std::int32_t>(value - 0x80000000u) - 0x7FFFFFFF - 1;
}

}  // namespace

Header make_header(std::string_view object_name, std::uint16_t vertex_count,
                   std::uint16_t face_count, std::int32_t eye_distance, std::int32_t z_offset) {
    Header h;
    // The length has to fit one byte, so a name of 300 characters is recorded as 255. The copy
    // below stops at kNameBytes on its own and pads a shorter name with spaces.
    const std::size_t length =
        std::clamp<std::size_t>(object_name.size(), kShortestNameLength, 255);
    h.name_length = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        h.name[i] = i < object_name.size() ? object_name[i] : ' ';
    }
    h.vertex_count = vertex_count;
    h.face_count = face_count;
    h.eye_distance = eye_distance;
    h.z_offset = z_offset;
    return h;
}

std::array<std::uint8_t, kHeaderSize> encode_header(const Header& header) {
    std::array<std::uint8_t, kHeaderSize> out{};
    out[kNameLengthOffset] = header.name_length;
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        out[kNameOffset + i] = static_cast<std::uint8_t>(header.name[i]);
    }
    put_u16(&out[kMarkOffset], header.mark);
    put_u16(&out[kVertexCountOffset], header.vertex_count);
    put_u16(&out[kFaceCountOffset], header.face_count);
    put_u32(&out[kEyeDistanceOffset], static_cast<std::uint32_t>(header.eye_distance));
    put_u32(&out[kZOffsetOffset], static_cast<std::uint32_t>(header.z_offset));
    return out;
}

Header decode_header(const std::uint8_t* bytes) {
    Header h;
    h.name_length = bytes[kNameLengthOffset];
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        h.name[i] = static_cast<char>(bytes[kNameOffset + i]);
    }
    h.mark = get_u16(bytes + kMarkOffset);
    h.vertex_count = get_u16(bytes + kVertexCountOffset);
    h.face_count = get_u16(bytes + kFaceCountOffset);
    h.eye_distance = as_signed(get_u32(bytes + kEyeDistanceOffset));
    h.z_offset = as_signed(get_u32(bytes + kZOffsetOffset));
    return h;
}

// Writes 12 bytes; a negative value goes out as two's complement, so -1 becomes four bytes of
// 0xFF.
void encode_triple(std::uint8_t* out, Triple t) {
    put_u32(out, static_cast<std::uint32_t>(t.x));
    put_u32(out + 4, static_cast<std::uint32_t>(t.y));
    put_u32(out + 8, static_cast<std::uint32_t>(t.z));
}

Triple decode_triple(const std::uint8_t* bytes) {
    return {as_signed(get_u32(bytes)), as_signed(get_u32(bytes + 4)),
            as_signed(get_u32(bytes + 8))};
}

}  // namespace qmx
