/*
 * Pins the byte layout of the 24-byte header, of the integer triples and of the arrays that follow
 * the header. Encoders and decoders are each held against bytes written out by hand, so a mistake
 * made alike in both directions would still show, which a round trip alone could not reveal. The
 * round trip through encode_header and decode_header is checked as well, field by field. The
 * offsets and file sizes at the end tie header and triples together into one file.
 */
#include "qmx/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qmx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encoded(const Header& h) {
    const auto bytes = encode_header(h);
    return Bytes(bytes.begin(), bytes.end());
}

void expect_same(const Header& a, const Header& b) {
    EXPECT_EQ(a.name_length, b.name_length);
    // The name is built from its whole range, blanks and odd bytes included, since no terminator
    // marks its end.
    EXPECT_EQ(std::string(a.name.begin(), a.name.end()), std::string(b.name.begin(), b.name.end()));
    EXPECT_EQ(a.mark, b.mark);
    EXPECT_EQ(a.vertex_count, b.vertex_count);
    EXPECT_EQ(a.face_count, b.face_count);
    EXPECT_EQ(a.eye_distance, b.eye_distance);
    EXPECT_EQ(a.z_offset, b.z_offset);
}

TEST(QmxHeader, ShortNameWithTheDefaultViewingParameters) {
    // Four blanks fill Box01 up to nine characters while the length byte says 0x0A. The mark
    // stands at offset 10, the counts 8 and 12 at 12 and 14, and 256 and 512 as 32-bit values at
    // 16 and 20, low byte first.
    const Bytes expected{0x0A, 0x42, 0x6F, 0x78, 0x30, 0x31, 0x20, 0x20, 0x20, 0x20, 0x0E, 0x00,
                         0x08, 0x00, 0x0C, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};
    EXPECT_EQ(encoded(make_header("Box01", 8, 12, 256, 512)), expected);
}

TEST(QmxHeader, LongNameWithNegativeAndExtremeValues) {
    const Bytes expected{0x0C, 'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  0x0E, 0x00,
                         0xFF, 0xFF, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    // The lowest 32-bit integer is written as a difference because the literal 2147483648 does not
    // fit an int.
    EXPECT_EQ(encoded(make_header("ABCDEFGHIJKL", 0xFFFF, 0x1234, -1, -2147483647 - 1)), expected);
}

TEST(QmxHeader, NameFieldIsBlankFilledLengthAndNineCharacters) {
    struct Case {
        std::string name;
        std::uint8_t length;
        std::string stored;
    };
    // The length byte is the name's length held between 10 and 255: 0 and 9 characters give 0x0A,
    // 12 give 0x0C and 300 give 0xFF.
    const std::vector<Case> cases = {
        {"", 0x0A, "         "},
        {"ABCDEFGHI", 0x0A, "ABCDEFGHI"},
        {"ABCDEFGHIJ", 0x0A, "ABCDEFGHI"},
        {"ABCDEFGHIJKL", 0x0C, "ABCDEFGHI"},
        {std::string(255, 'n'), 0xFF, "nnnnnnnnn"},
        {std::string(300, 'n'), 0xFF, "nnnnnnnnn"},  // the length byte holds at most 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto h = encode_header(make_header(c.name, 0x1234, 0xFEDC, 256, 512));
        EXPECT_EQ(h[0], c.length);
        EXPECT_EQ(std::string(h.begin() + 1, h.begin() + 10), c.stored);
        // The fields behind the name do not move with its length.
        EXPECT_EQ(h[10], 0x0E);
        // The counts are stored low byte first: 0x1234 puts 0x34 at offset 12, and 0xFEDC puts its
        // high byte 0xFE at offset 15.
        EXPECT_EQ(h[12], 0x34);
        EXPECT_EQ(h[15], 0xFE);
    }
}

TEST(QmxHeader, DecodeGivesBackWhatWasEncoded) {
    Header odd = make_header("\x80\xFF\x01name", 1, 65535, 2147483647, -2147483647 - 1);
    odd.mark = 0xBEEF;  // a reader sees whatever a file holds
    // make_header would give this seven-character name a length of 10; the smaller 3 must come
    // through encoding and decoding unchanged.
    odd.name_length = 3;
    const std::vector<Header> headers = {
        make_header("Box01", 8, 12, 256, 512),
        make_header("ABCDEFGHIJKL", 0xFFFF, 0x1234, -1, -16),
        odd,
    };
    for (const Header& h : headers) {
        const auto bytes = encode_header(h);
        expect_same(decode_header(bytes.data()), h);
    }
}

TEST(QmxHeader, DecodesKnownBytes) {
    const std::uint8_t bytes[kHeaderSize] = {0x0C, 'A',  'B',  'C',  'D',  'E',  'F',  'G',
                                             'H',  'I',  0x0E, 0x00, 0xFF, 0xFF, 0x34, 0x12,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    const Header h = decode_header(bytes);
    EXPECT_EQ(h.name_length, 12);
    EXPECT_EQ(std::string(h.name.begin(), h.name.end()), "ABCDEFGHI");
    EXPECT_EQ(h.mark, kHeaderMark);
    EXPECT_EQ(h.vertex_count, 0xFFFF);
    EXPECT_EQ(h.face_count, 0x1234);
    EXPECT_EQ(h.eye_distance, -1);
    EXPECT_EQ(h.z_offset, -2147483647 - 1);
}

TEST(QmxTriple, LittleEndianTwosComplementBothWays) {
    struct Case {
        Triple value;
        std::array<std::uint8_t, kTripleSize> bytes;
    };
    // The values reach both ends of the 32-bit range. -181 is 0xFFFFFF4B, so 0x4B is its first
    // byte.
    const Case cases[] = {
        {{1, -1, 0}, {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {{-2, 256, 65536}, {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0, 0, 0x01, 0}},
        {{2147483647, -2147483647 - 1, -181},
         {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80, 0x4B, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.x);
        std::array<std::uint8_t, kTripleSize> out{};
        encode_triple(out.data(), c.value);
        EXPECT_EQ(out, c.bytes);
        const Triple back = decode_triple(c.bytes.data());
        EXPECT_EQ(back.x, c.value.x);
        EXPECT_EQ(back.y, c.value.y);
        EXPECT_EQ(back.z, c.value.z);
    }
}

TEST(QmxLayout, ArrayOffsetsAndFileSize) {
    // Three vertices and one face: 24 + 36 + 36 + 12 + 12 bytes.
    EXPECT_EQ(positions_offset(), 24u);
    // A triple takes 12 bytes, so three positions end at 24 + 36 = 60. A vertex and a face each
    // cost 24 bytes in all, which makes 24 + 24 * 20 = 504 for 8 vertices and 12 faces.
    EXPECT_EQ(vertex_normals_offset(3), 60u);
    EXPECT_EQ(faces_offset(3), 96u);
    EXPECT_EQ(face_normals_offset(3, 1), 108u);
    EXPECT_EQ(file_size(3, 1), 120u);
    EXPECT_EQ(file_size(8, 12), 504u);
    EXPECT_EQ(file_size(9, 12), 528u);
    EXPECT_EQ(file_size(0, 0), 24u);
    EXPECT_EQ(file_size(65535, 65535), 24u + 24u * 131070u);
}

}  // namespace
}  // namespace qmx
