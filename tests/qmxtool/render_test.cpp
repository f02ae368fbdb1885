// qmxtool render: the PNG decoded and a few pixels looked at, and the
// near-plane clipping counted.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "qmxtool/render.h"
#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

bool is(const Png::Pixel& p, qmxtool::Rgb c) {
    return p.r == c.r && p.g == c.g && p.b == c.b;
}

// A square of side 200 in the plane z = 0, facing the eye at z = -512 when
// its normals are (0, 0, -n), away from it when they are (0, 0, n).
qmx::Mesh square(std::int32_t n) {
    return make_mesh("Square", {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}},
                     {{0, 0, n}, {0, 0, n}, {0, 0, n}, {0, 0, n}}, {{0, 1, 2}, {0, 2, 3}},
                     {{0, 0, n}, {0, 0, n}});
}

Png rendered(const TempDir& dir, const std::string& input,
             const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"render", input, "out.png"};
    args.insert(args.end(), options.begin(), options.end());
    const ProcessResult r = run_qmxtool(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const Png png = decode_png(dir.read("out.png").value_or(""));
    EXPECT_TRUE(png.ok);
    return png;
}

TEST(QmxtoolRender, TheSampleBoxCoversTheCentreUnderItsCaption) {
    TempDir dir;
    convert_sample(dir, "Box01", true, {"256", "800", "400"});
    const Png png = rendered(dir, "Box01.qmx", {"--turn", "30", "--tilt", "20"});
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    const Png::Pixel centre = png.at(320, 240);
    EXPECT_FALSE(is(centre, qmxtool::kBackground));
    EXPECT_GT(centre.r, 100);  // lit, not tinted: its normals point outwards
    EXPECT_LT(centre.r - centre.g, 30);
    EXPECT_TRUE(is(png.at(639, 479), qmxtool::kBackground));
    EXPECT_TRUE(is(png.at(0, 479), qmxtool::kBackground));
    EXPECT_TRUE(is(png.at(639, 0), qmxtool::kCaptionBand));
    bool text = false;
    for (int x = 0; x < 200 && !text; ++x) {
        for (int y = 0; y < 22 && !text; ++y) {
            text = is(png.at(x, y), qmxtool::kCaptionText);
        }
    }
    EXPECT_TRUE(text);

    // Seen straight on, the front (at w = 350) is 2 * 800 * 50 / 350 = 228
    // pixels wide, whatever the size of the picture.
    const Png small = rendered(dir, "Box01.qmx", {"--size", "400x300"});
    EXPECT_EQ(small.width, 400);
    EXPECT_EQ(small.height, 300);
    EXPECT_FALSE(is(small.at(200 - 112, 150), qmxtool::kBackground));
    EXPECT_TRUE(is(small.at(200 - 116, 150), qmxtool::kBackground));
    EXPECT_TRUE(is(small.at(399, 299), qmxtool::kBackground));
}

TEST(QmxtoolRender, AFaceWhoseNormalPointsAwayIsTintedRed) {
    TempDir dir;
    dir.write("towards.qmx", mesh_bytes(square(-256)));
    dir.write("away.qmx", mesh_bytes(square(256)));
    const Png::Pixel towards = rendered(dir, "towards.qmx").at(300, 260);
    const Png::Pixel away = rendered(dir, "away.qmx").at(300, 260);
    EXPECT_GT(towards.g, 150) << towards.r << " " << towards.g << " " << towards.b;
    EXPECT_LT(towards.r - towards.g, 30);
    EXPECT_GT(away.r, 150);
    EXPECT_GT(away.r, 2 * away.g) << away.r << " " << away.g << " " << away.b;

    // Turned half round, the same square shows its other side.
    EXPECT_GT(rendered(dir, "away.qmx", {"--turn", "180"}).at(300, 260).g, 150);
}

TEST(QmxtoolRender, WithoutNormalsFacesAreFlatGreyWithOutlines) {
    TempDir dir;
    // Wound so that (B - A) x (C - A) points at the eye.
    qmx::Mesh facing = square(0);
    facing.faces = {{0, 2, 1}, {0, 3, 2}};
    dir.write("bare.qmx", mesh_bytes(facing));
    const Png png = rendered(dir, "bare.qmx");
    // The two triangles meet along the diagonal through the centre.
    const Png::Pixel edge = png.at(320, 240);
    const Png::Pixel inside = png.at(300, 250);
    EXPECT_TRUE(edge.r == edge.g && edge.g == edge.b && edge.r < 100) << edge.r;
    EXPECT_TRUE(inside.r == inside.g && inside.g == inside.b && inside.r > 150) << inside.r;
    EXPECT_TRUE(is(png.at(5, 470), qmxtool::kBackground));

    // Wound the other way, the faces show their back: tinted.
    dir.write("back.qmx", mesh_bytes(square(0)));
    const Png::Pixel back = rendered(dir, "back.qmx").at(300, 250);
    EXPECT_GT(back.r, 2 * back.g) << back.r << " " << back.g;
}

// The projection puts (x, y) at centre + eye_distance * (x, -y) / (z + z_offset).
TEST(QmxtoolRender, ProjectsThroughTheFilesEyeDistanceAndZOffset) {
    // Side 200 at w = 512 with eye_distance 256: 100 pixels across, from
    // column 270 to 370.
    const qmxtool::Preview p = qmxtool::render_preview(square(-256), {});
    const auto covered = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return !(p.image.rgb[i] == qmxtool::kBackground.r &&
                 p.image.rgb[i + 1] == qmxtool::kBackground.g &&
                 p.image.rgb[i + 2] == qmxtool::kBackground.b);
    };
    EXPECT_TRUE(covered(271, 240));
    EXPECT_TRUE(covered(368, 240));
    EXPECT_FALSE(covered(268, 240));
    EXPECT_FALSE(covered(372, 240));
    EXPECT_TRUE(covered(320, 191));
    EXPECT_FALSE(covered(320, 188));
    EXPECT_EQ(p.clipped_faces, 0u);
    EXPECT_EQ(p.caption, "Square: 4 vertices, 2 faces, 0 faces clipped");
}

TEST(QmxtoolRender, FacesReachingBehindTheNearPlaneAreClippedAndCounted) {
    TempDir dir;
    const std::string bytes = convert_sample(dir, "Box01");
    qmx::ReadResult r =
        qmx::read_qmx(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(r.consistent());
    // With z_offset 20 the front corners (z = -50) lie at w = -30: the front's
    // two faces and the eight of the sides reach behind the eye; the back's
    // two are whole.
    r.mesh.header.z_offset = 20;
    qmxtool::Preview p = qmxtool::render_preview(r.mesh, {});
    EXPECT_EQ(p.clipped_faces, 10u);
    EXPECT_EQ(p.caption, "Box01: 8 vertices, 12 faces, 10 faces clipped");
    // What is left of the sides still covers the picture's middle.
    const std::size_t centre = (240 * 640 + 320) * 3;
    EXPECT_NE(p.image.rgb[centre + 2], qmxtool::kBackground.b);

    r.mesh.header.z_offset = -1000;  // all of it behind the eye: nothing drawn
    p = qmxtool::render_preview(r.mesh, {});
    EXPECT_EQ(p.clipped_faces, 12u);
    std::size_t drawn = 0;
    for (std::size_t i = 30 * 640 * 3; i < p.image.rgb.size(); i += 3) {
        drawn += p.image.rgb[i] != qmxtool::kBackground.r ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0u);
}

// The extremes of the stored integers: the corner at INT32_MIN lies at
// w = INT32_MIN + INT32_MAX = -1, behind the eye, so the face is clipped;
// nothing overflows on the way (the sanitizer build checks it), and every
// export is still a file its readers open.
TEST(QmxtoolRender, ExtremeNumbersAreClippedAndDrawnWithoutOverflow) {
    TempDir dir;
    const qmx::Mesh m = make_mesh(
        "Extreme",
        {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN, 0}, {0, INT32_MAX, INT32_MAX}},
        {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, 0, 0}, {0, 0, 0}}, {{0, 1, 2}},
        {{INT32_MAX, INT32_MAX, INT32_MIN}}, INT32_MIN, INT32_MAX);
    const qmxtool::Preview p = qmxtool::render_preview(m, {});
    EXPECT_EQ(p.clipped_faces, 1u);
    EXPECT_EQ(p.caption, "Extreme: 3 vertices, 1 face, 1 face clipped");
    dir.write("extreme.qmx", mesh_bytes(m));
    for (const char* out : {"x.png", "x.obj", "x.ply", "x.glb"}) {
        const std::string command = std::string(out).substr(2) == "png" ? "render" : "export";
        const ProcessResult r = run_qmxtool({command, "extreme.qmx", out}, dir.path());
        EXPECT_EQ(r.status, 0) << out << r.err;
        EXPECT_TRUE(dir.exists(out)) << out;
    }
    EXPECT_EQ(assimp_counts(dir.file("x.glb")).faces, 1);
}

}  // namespace
}  // namespace polyfold::qmxtool_test
