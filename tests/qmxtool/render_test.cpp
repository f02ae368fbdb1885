// qmxtool render: the PNG decoded and a few pixels looked at, the
// near-plane clipping counted, the framing, the axes and the handedness of
// the view, and the bounded work on meshes that overlap themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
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

bool is_red(const Png::Pixel& p) {
    return p.r > 2 * p.g;
}
// Shaded, not tinted: a face seen from its front.
bool is_lit(const Png::Pixel& p) {
    return !is(p, qmxtool::kBackground) && p.r - p.g < 30 && p.r > 60;
}

// A box of the given centre and half sides, its faces wound so that
// (B - A) x (C - A) points outwards; with normals (outwards, of length 256)
// or without.
qmx::Mesh box(const std::string& name, qmx::Triple centre, qmx::Triple half, bool normals) {
    std::vector<qmx::Triple> positions, vertex_normals;
    for (int i = 0; i < 8; ++i) {
        const int sx = (i & 1) ? 1 : -1, sy = (i & 2) ? 1 : -1, sz = (i & 4) ? 1 : -1;
        positions.push_back(
            {centre.x + sx * half.x, centre.y + sy * half.y, centre.z + sz * half.z});
        vertex_normals.push_back(normals ? qmx::Triple{148 * sx, 148 * sy, 148 * sz}
                                         : qmx::Triple{0, 0, 0});
    }
    // Each side: its four corners in turn, and its outward axis.
    const struct {
        int corners[4];
        qmx::Triple out;
    } sides[] = {{{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},  {{0, 1, 5, 4}, {0, -1, 0}},
                 {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}};
    std::vector<qmx::Triple> faces, face_normals;
    for (const auto& side : sides) {
        for (const auto& tri :
             {std::array<int, 3>{side.corners[0], side.corners[1], side.corners[2]},
              std::array<int, 3>{side.corners[0], side.corners[2], side.corners[3]}}) {
            faces.push_back({tri[0], tri[1], tri[2]});
            face_normals.push_back(
                normals ? qmx::Triple{256 * side.out.x, 256 * side.out.y, 256 * side.out.z}
                        : qmx::Triple{0, 0, 0});
        }
    }
    return make_mesh(name, positions, vertex_normals, faces, face_normals);
}

// A sphere of 24 rings of 48 quadrilaterals around `centre`, normals
// outwards.
qmx::Mesh sphere(double radius, qmx::Triple centre, std::int32_t eye_distance,
                 std::int32_t z_offset) {
    const int rings = 24, segments = 48;
    std::vector<qmx::Triple> positions, normals, faces, face_normals;
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * std::numbers::pi * j / segments;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                         z = std::sin(theta) * std::sin(phi);
            positions.push_back({centre.x + static_cast<std::int32_t>(std::lround(radius * x)),
                                 centre.y + static_cast<std::int32_t>(std::lround(radius * y)),
                                 centre.z + static_cast<std::int32_t>(std::lround(radius * z))});
            normals.push_back({static_cast<std::int32_t>(std::lround(256 * x)),
                               static_cast<std::int32_t>(std::lround(256 * y)),
                               static_cast<std::int32_t>(std::lround(256 * z))});
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const std::int32_t a = i * segments + j, b = i * segments + (j + 1) % segments;
            const std::int32_t c = a + segments, d = b + segments;
            faces.push_back({a, b, d});
            faces.push_back({a, d, c});
            face_normals.push_back({0, 0, 0});  // each corner has its own
            face_normals.push_back({0, 0, 0});
        }
    }
    return make_mesh("Sphere", positions, normals, faces, face_normals, eye_distance, z_offset);
}

// The first and last columns of row y that show the mesh, -1 when none.
std::array<int, 2> row_extent(const Png& png, int y) {
    std::array<int, 2> e{-1, -1};
    for (int x = 0; x < png.width; ++x) {
        if (!is(png.at(x, y), qmxtool::kBackground)) {
            e = {e[0] < 0 ? x : e[0], x};
        }
    }
    return e;
}
std::array<int, 2> column_extent(const Png& png, int x, int from_row) {
    std::array<int, 2> e{-1, -1};
    for (int y = from_row; y < png.height; ++y) {
        if (!is(png.at(x, y), qmxtool::kBackground)) {
            e = {e[0] < 0 ? y : e[0], y};
        }
    }
    return e;
}

// How many pixels below the caption band show the mesh, in the left and the
// right half of the picture.
std::array<int, 2> covered_halves(const Png& png) {
    std::array<int, 2> n{0, 0};
    for (int y = 30; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            n[x < png.width / 2 ? 0 : 1] += is(png.at(x, y), qmxtool::kBackground) ? 0 : 1;
        }
    }
    return n;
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

TEST(QmxtoolRender, FitFramesTheBoundingSphereWhateverTheSize) {
    TempDir dir;
    // Off the origin, with the eye inside it at the file's own numbers.
    const qmx::Mesh ball = sphere(1000, {300, -200, 100}, 256, 0);
    dir.write("ball.qmx", mesh_bytes(ball));
    EXPECT_GT(qmxtool::render_preview(ball, {}).clipped_faces, 0u);
    qmxtool::View fit;
    fit.fit = true;
    EXPECT_EQ(qmxtool::render_preview(ball, fit).clipped_faces, 0u);

    const struct {
        std::vector<std::string> options;
        bool tall_enough;  // the sphere's top lies below the caption band
    } cases[] = {
        {{"--size", "640x480"}, true},
        {{"--size", "1600x1200"}, true},
        {{"--size", "300x600"}, true},
        {{"--size", "64x48"}, false},
        {{"--size", "640x480", "--tilt", "30", "--turn", "40", "--up", "z"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options{"--fit"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const Png png = rendered(dir, "ball.qmx", options);
        ASSERT_TRUE(png.ok);
        const double smaller = std::min(png.width, png.height);
        const std::array<int, 2> across = row_extent(png, png.height / 2);
        const int span = across[1] - across[0] + 1;
        EXPECT_GE(span, 0.80 * smaller) << c.options[1];
        EXPECT_LE(span, 0.90 * smaller) << c.options[1];
        EXPECT_LE(std::abs(across[0] - (png.width - 1 - across[1])), 2) << c.options[1];
        if (c.tall_enough) {
            const std::array<int, 2> down = column_extent(png, png.width / 2, 30);
            EXPECT_NEAR(down[1] - down[0] + 1, span, 3) << c.options[1];
            EXPECT_LE(std::abs(down[0] - (png.height - 1 - down[1])), 2) << c.options[1];
        }
    }
}

TEST(QmxtoolRender, EyeDistanceAndZOffsetTakeThePlaceOfTheFiles) {
    TempDir dir;
    dir.write("towards.qmx", mesh_bytes(square(-256)));
    // Side 200 at z = 0: e * 200 / z_offset pixels across, 100 with the
    // file's 256 and 512.
    const struct {
        std::vector<std::string> options;
        int width;
    } cases[] = {
        {{}, 100},
        {{"--eye-distance", "512"}, 200},
        {{"--z-offset", "1024"}, 50},
        {{"--eye-distance", "384", "--z-offset", "+256"}, 300},
    };
    for (const auto& c : cases) {
        const std::array<int, 2> e = row_extent(rendered(dir, "towards.qmx", c.options), 240);
        EXPECT_NEAR(e[1] - e[0] + 1, c.width, 2) << c.width;
        EXPECT_NEAR(e[0] + e[1], 640, 2) << c.width;
    }

    const struct {
        std::vector<std::string> args;
        std::string err;
    } errors[] = {
        {{"--fit", "--z-offset", "5"},
         "qmxtool: --fit chooses eye_distance and z_offset itself; give it without "
         "--eye-distance and --z-offset (see qmxtool render --help)\n"},
        {{"--eye-distance", "9", "--fit"},
         "qmxtool: --fit chooses eye_distance and z_offset itself; give it without "
         "--eye-distance and --z-offset (see qmxtool render --help)\n"},
        {{"--eye-distance", "1.5"},
         "qmxtool: --eye-distance: a whole number from -2147483648 to 2147483647 wanted, not "
         "1.5 (see qmxtool render --help)\n"},
        {{"--z-offset", "2147483648"},
         "qmxtool: --z-offset: a whole number from -2147483648 to 2147483647 wanted, not "
         "2147483648 (see qmxtool render --help)\n"},
        {{"--up", "x"}, "qmxtool: --up: y or z wanted, not x (see qmxtool render --help)\n"},
    };
    for (const auto& e : errors) {
        std::vector<std::string> args{"render", "towards.qmx", "bad.png"};
        args.insert(args.end(), e.args.begin(), e.args.end());
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 1) << e.err;
        EXPECT_EQ(r.err, e.err);
        EXPECT_FALSE(dir.exists("bad.png"));
    }
}

// A box at +z, turned by 90 degrees: the renderer's +z lies to the right
// after the turn, a right-handed viewer's to the left. Either way its faces
// show their fronts, with normals and without (the winding decides).
TEST(QmxtoolRender, RightHandedMirrorsTheDepthAndKeepsTheFrontsOfTheFaces) {
    TempDir dir;
    dir.write("marker.qmx", mesh_bytes(box("Marker", {0, 0, 200}, {50, 50, 50}, true)));
    dir.write("bare-marker.qmx", mesh_bytes(box("Marker", {0, 0, 200}, {50, 50, 50}, false)));
    for (const char* file : {"marker.qmx", "bare-marker.qmx"}) {
        const Png plain = rendered(dir, file, {"--turn", "90"});
        EXPECT_TRUE(is_lit(plain.at(420, 240))) << file;
        EXPECT_EQ(covered_halves(plain)[0], 0) << file;
        const Png mirrored = rendered(dir, file, {"--turn", "90", "--right-handed"});
        EXPECT_TRUE(is_lit(mirrored.at(220, 240))) << file;
        EXPECT_EQ(covered_halves(mirrored)[1], 0) << file;
    }

    // Facing +z, by its normals or by its winding: its back for the
    // renderer, its front for a right-handed viewer.
    dir.write("normals-plus-z.qmx", mesh_bytes(square(256)));
    dir.write("winding-plus-z.qmx", mesh_bytes(square(0)));
    for (const char* file : {"normals-plus-z.qmx", "winding-plus-z.qmx"}) {
        EXPECT_TRUE(is_red(rendered(dir, file).at(300, 250))) << file;
        EXPECT_TRUE(is_lit(rendered(dir, file, {"--right-handed"}).at(300, 250))) << file;
    }
}

// A post from z = 0 to z = 300: by default the eye looks along +z at its
// lower end; with --up z it stands above the middle of the picture, also
// when turned about its own vertical axis and in a right-handed view.
TEST(QmxtoolRender, UpZStandsAZUpSceneUpright) {
    TempDir dir;
    dir.write("post.qmx", mesh_bytes(box("Post", {0, 0, 150}, {40, 40, 150}, true)));
    const Png plain = rendered(dir, "post.qmx");
    EXPECT_TRUE(is_lit(plain.at(320, 240)));
    EXPECT_TRUE(is(plain.at(320, 200), qmxtool::kBackground));
    const std::array<int, 2> end = row_extent(plain, 240);
    EXPECT_NEAR(end[1] - end[0] + 1, 40, 2);  // 80 across at w = 512

    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--up", "z"},
          std::vector<std::string>{"--up", "z", "--turn", "90"},
          std::vector<std::string>{"--up", "z", "--right-handed"},
          std::vector<std::string>{"--up", "z", "--right-handed", "--turn", "-45"}}) {
        const Png png = rendered(dir, "post.qmx", options);
        const std::array<int, 2> height = column_extent(png, 320, 30);
        EXPECT_LT(height[0], 100) << options.size();       // its top, 300 up at w of about 500
        EXPECT_NEAR(height[1], 240, 2) << options.size();  // its foot, at the centre
        const std::array<int, 2> width = row_extent(png, 160);
        EXPECT_LT(width[1] - width[0] + 1, 60) << options.size();
    }
}

// A face that fills the picture, facing the eye when `facing`, at depth z.
void add_wall(qmx::Mesh& m, std::int32_t z, bool facing) {
    const std::int32_t n = facing ? -256 : 256;
    const std::int32_t first = static_cast<std::int32_t>(m.positions.size());
    const std::int32_t s = 4 * (512 + z);
    for (const qmx::Triple& p :
         {qmx::Triple{-s, -s, z}, qmx::Triple{2 * s, -s, z}, qmx::Triple{-s, 2 * s, z}}) {
        m.positions.push_back(p);
        m.vertex_normals.push_back({0, 0, n});
    }
    m.faces.push_back({first, first + 1, first + 2});
    m.face_normals.push_back({0, 0, n});
    m.header.vertex_count = static_cast<std::uint16_t>(m.positions.size());
    m.header.face_count = static_cast<std::uint16_t>(m.faces.size());
    m.size = qmx::file_size(m.positions.size(), m.faces.size());
}

bool same_below_caption(const qmxtool::Image& a, const qmxtool::Image& b) {
    const std::size_t from = static_cast<std::size_t>(30) * a.width * 3;
    return a.width == b.width && a.height == b.height &&
           std::equal(a.rgb.begin() + from, a.rgb.end(), b.rgb.begin() + from);
}

bool lit_at_centre(const qmxtool::Preview& p) {
    const std::size_t at =
        (static_cast<std::size_t>(p.image.height / 2) * p.image.width + p.image.width / 2) * 3;
    return p.image.rgb[at] - p.image.rgb[at + 1] < 30;
}

// Faces that overlap many times over: the picture is the one a depth buffer
// in file order gives (the nearest face, the first of equally near ones),
// and when the overlap is more than the work allowed, the faces left out
// are counted and told.
TEST(QmxtoolRender, OverlappingFacesGiveTheNearestAndTheirWorkIsBounded) {
    qmx::Mesh once = make_mesh("Walls", {}, {}, {}, {});
    add_wall(once, 0, true);
    qmx::Mesh repeated = once;
    for (int i = 1; i < 65535; ++i) {
        repeated.faces.push_back(once.faces[0]);
        repeated.face_normals.push_back(once.face_normals[0]);
    }
    repeated.header.face_count = 65535;
    repeated.size = qmx::file_size(repeated.positions.size(), repeated.faces.size());
    const qmxtool::Preview one = qmxtool::render_preview(once, {});
    const qmxtool::Preview many = qmxtool::render_preview(repeated, {});
    EXPECT_TRUE(lit_at_centre(one));
    EXPECT_TRUE(same_below_caption(one.image, many.image));
    EXPECT_EQ(many.caption, "Walls: 3 vertices, 65535 faces, 0 faces clipped");

    // Of two copies of a wall, facing and not, the first in the file shows;
    // of walls coming nearer one by one, the last.
    for (const bool facing_first : {true, false}) {
        qmx::Mesh tie = make_mesh("Tie", {}, {}, {}, {});
        add_wall(tie, 100, facing_first);
        add_wall(tie, 100, !facing_first);
        EXPECT_EQ(lit_at_centre(qmxtool::render_preview(tie, {})), facing_first);
    }
    qmx::Mesh nearer = make_mesh("Nearer", {}, {}, {}, {});
    for (int z = 4000; z > 0; z -= 2) {
        add_wall(nearer, z, false);
    }
    add_wall(nearer, 0, true);
    const qmxtool::Preview front = qmxtool::render_preview(nearer, {});
    EXPECT_TRUE(lit_at_centre(front));
    EXPECT_EQ(front.left_out_faces, 0u);

    // Faces whose near corners come farther as their far corners come
    // nearer: nearest first, each one still covers half of the picture.
    qmx::Mesh crossing = make_mesh("Crossing", {}, {}, {}, {});
    for (std::int32_t k = 0; k < 20000; ++k) {
        const std::int32_t first = static_cast<std::int32_t>(crossing.positions.size());
        for (const qmx::Triple& p :
             {qmx::Triple{-1000, -1000, k}, qmx::Triple{2000, -1000, 40000 - k},
              qmx::Triple{-1000, 2000, 40000 - k}}) {
            crossing.positions.push_back(p);
            crossing.vertex_normals.push_back({0, 0, -256});
        }
        crossing.faces.push_back({first, first + 1, first + 2});
        crossing.face_normals.push_back({0, 0, 0});
    }
    crossing.header.vertex_count = 60000;
    crossing.header.face_count = 20000;
    crossing.size = qmx::file_size(60000, 20000);
    qmxtool::View small;
    small.width = 64;
    small.height = 48;
    const qmxtool::Preview cut = qmxtool::render_preview(crossing, small);
    EXPECT_GT(cut.left_out_faces, 0u);
    EXPECT_LT(cut.left_out_faces, 20000u);
    EXPECT_EQ(cut.caption, "Crossing: 60000 vertices, 20000 faces, 0 faces clipped, " +
                               std::to_string(cut.left_out_faces) + " faces left out");

    TempDir dir;
    dir.write("crossing.qmx", mesh_bytes(crossing));
    const ProcessResult r =
        run_qmxtool({"render", "crossing.qmx", "crossing.png", "--size", "64x48"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "qmxtool: crossing.qmx: the preview leaves out " +
                         std::to_string(cut.left_out_faces) +
                         " faces of 20000, the farthest: they overlap too often to draw\n");
    EXPECT_TRUE(decode_png(dir.read("crossing.png").value_or("")).ok);
}

}  // namespace
}  // namespace polyfold::qmxtool_test
