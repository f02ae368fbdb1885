/*
 * Supplies the expected usage text and checks the shape of the banner, leaving its wording free
 * beyond one phrase in the first line.
 */
#include "tests/support/program_text.h"

#include <gtest/gtest.h>

namespace polyfold::support {

std::vector<std::string> usage_lines() {
    return {
        "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>",
        kSquare + "normal_size: tell how big your normals are, default 256.",
        kSquare + "eye_distance: tell you how far object is from viewer's eye, default 256",
        kSquare + "z_offset: connected with eye_distance, tell you how big object is, default 512",
        kSquare + "scale: tell how much to scale object,default 1 - no scale",
    };
}

void expect_banner(const std::vector<std::string>& lines) {
    // A fatal failure leaves this function before lines[0] is touched, but the calling test
    // carries on.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("3D Studio ASCII"), std::string::npos) << lines[0];
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        // size() counts bytes, so a character like kSquare would count as three.
        EXPECT_LE(line.size(), 79u) << line;
    }
}

}  // namespace polyfold::support
