#include "qmxtool/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "output/replace_file.h"
#include "qmxtool/caption_font.h"
#include "qmxtool/mesh_figures.h"

namespace polyfold::qmxtool {

namespace {

constexpr double kNear = 1.0;  // the near plane: w = q.z + z_offset >= kNear
constexpr double kAmbient = 0.25;
constexpr double kDiffuse = 0.75;
constexpr double kOutlineWidth = 1.0;  // pixels

constexpr Rgb kLit{225, 218, 200};
constexpr Rgb kAway{235, 64, 64};
constexpr Rgb kFlat{175, 175, 175};
constexpr Rgb kFlatAway{205, 90, 90};
constexpr Rgb kOutline{55, 55, 55};

struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalized(V3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : V3{};
}
V3 as_v3(const qmx::Triple& t) {
    return {static_cast<double>(t.x), static_cast<double>(t.y), static_cast<double>(t.z)};
}

const V3 kLight = normalized({-0.35, 0.45, -1.0});  // towards the light: above left, near the eye

// The tilt about the horizontal axis, then the turn about the vertical one:
// a scene stored with z upwards, tilted by 90 degrees, stands upright and
// turns about its own vertical axis.
struct Rotation {
    double cos_turn = 1, sin_turn = 0, cos_tilt = 1, sin_tilt = 0;
};

Rotation rotation(const View& view) {
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    return {std::cos(view.turn * kRadians), std::sin(view.turn * kRadians),
            std::cos(view.tilt * kRadians), std::sin(view.tilt * kRadians)};
}

V3 rotate(const Rotation& r, V3 p) {
    const V3 tilted{p.x, p.y * r.cos_tilt + p.z * r.sin_tilt, -p.y * r.sin_tilt + p.z * r.cos_tilt};
    return {tilted.x * r.cos_turn + tilted.z * r.sin_turn, tilted.y,
            -tilted.x * r.sin_turn + tilted.z * r.cos_turn};
}

// A sphere that holds every point (Ritter's: two passes, within a few per
// cent of the smallest one).
struct Sphere {
    V3 centre;
    double radius = 0;
};

Sphere bounding_sphere(const std::vector<V3>& points) {
    if (points.empty()) {
        return {};
    }
    const auto farthest = [&](V3 from) {
        V3 best = from;
        double best_d = -1;
        for (const V3& p : points) {
            const double d = dot(p - from, p - from);
            if (d > best_d) {
                best_d = d;
                best = p;
            }
        }
        return best;
    };
    const V3 a = farthest(points.front());
    const V3 b = farthest(a);
    Sphere s{(a + b) * 0.5, std::sqrt(dot(b - a, b - a)) * 0.5};
    for (const V3& p : points) {
        const double d = std::sqrt(dot(p - s.centre, p - s.centre));
        if (d > s.radius) {
            // The smallest sphere holding the old one and p.
            const double grown = (s.radius + d) * 0.5;
            s.centre = s.centre + (p - s.centre) * ((grown - s.radius) / d);
            s.radius = grown;
        }
    }
    return s;
}

// Where the view puts a stored position or direction: moved to the view's
// centre, mirrored, stood up, tilted and turned (render.h). Each step is
// left out when the view does not ask for it, so that the plain view computes
// exactly what it always has.
struct Placement {
    V3 centre;
    bool mirror = false;
    bool z_up = false;
    Rotation rot;
    double eye = 0;
    double z_offset = 0;

    V3 direction(V3 d) const {
        if (mirror) {
            d.z = -d.z;
        }
        if (z_up) {
            // A tilt of 90 degrees that brings the stored +z up; after the
            // mirror, the stored +z is the -z of the mirrored numbers.
            d = mirror ? V3{d.x, -d.z, d.y} : V3{d.x, d.z, -d.y};
        }
        return rotate(rot, d);
    }
    V3 position(V3 p) const { return direction(p - centre); }
};

// The vertices that faces use; all of them when no face uses any.
std::vector<V3> drawn_positions(const qmx::Mesh& mesh) {
    std::vector<bool> used(mesh.positions.size(), false);
    for (const qmx::Triple& f : mesh.faces) {
        for (const std::int32_t i : {f.x, f.y, f.z}) {
            used[static_cast<std::size_t>(i)] = true;
        }
    }
    const bool any = std::find(used.begin(), used.end(), true) != used.end();
    std::vector<V3> out;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        if (used[i] || !any) {
            out.push_back(as_v3(mesh.positions[i]));
        }
    }
    return out;
}

Placement placement(const qmx::Mesh& mesh, const View& view) {
    Placement p;
    p.mirror = view.right_handed;
    p.z_up = view.z_up;
    p.rot = rotation(view);
    p.eye = view.eye_distance.value_or(mesh.header.eye_distance);
    p.z_offset = view.z_offset.value_or(mesh.header.z_offset);
    if (view.fit) {
        // The eye at three radii from the centre; the sphere's outline, a
        // circle of e * r / sqrt(z_offset^2 - r^2) pixels' radius, spans
        // kFitSpan of the smaller side.
        const Sphere s = bounding_sphere(drawn_positions(mesh));
        const double r = std::max(s.radius, 1.0);
        p.centre = s.centre;
        p.z_offset = 3 * r;
        p.eye = kFitSpan * std::min(view.width, view.height) *
                std::sqrt(p.z_offset * p.z_offset - r * r) / (2 * r);
    }
    return p;
}

// A corner of a face in view space; `on_plane` marks the corners that the
// near plane cut in.
struct Corner {
    V3 q;
    V3 normal;
    bool on_plane = false;
};

// A corner on the screen, with what is interpolated across the face in
// perspective: 1 / w and normal / w.
struct ScreenCorner {
    double x = 0, y = 0;
    double inv_w = 0;
    V3 normal_over_w;
};

enum class Shading { lambert, flat };

ScreenCorner project(const Placement& place, double centre_x, double centre_y, const Corner& c) {
    const double w = c.q.z + place.z_offset;
    ScreenCorner s;
    s.x = centre_x + place.eye * c.q.x / w;
    s.y = centre_y - place.eye * c.q.y / w;
    s.inv_w = 1.0 / w;
    s.normal_over_w = c.normal * s.inv_w;
    return s;
}

double edge(const ScreenCorner& a, const ScreenCorner& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

Rgb scaled(Rgb c, double f) {
    const auto channel = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v * f), 0L, 255L));
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// A triangle on the screen, ready to be sampled. Bit i of `outline` asks
// for the edge from corner i to corner i + 1 to be outlined.
struct Triangle {
    ScreenCorner v[3];
    double area = 0;
    double edge_length[3] = {0, 0, 0};
    unsigned outline = 0;
    bool away = false;
    std::size_t face = 0;
    int lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;  // the pixels it may cover
    double nearest = 0;                          // the largest 1 / w of its corners
};

// The triangle at the centre of pixel (x, y): the edge values (e[i] belongs
// to the edge from corner i to corner i + 1), the corners' weights (the
// weight of a corner is the edge opposite it) and 1 / w.
struct Sample {
    double e[3];
    double w0, w1, w2;
    double inv_w;
    bool inside() const { return !(w0 < 0 || w1 < 0 || w2 < 0); }
};

Sample sample(const Triangle& t, double px, double py) {
    const ScreenCorner(&v)[3] = t.v;
    Sample s{
        {edge(v[0], v[1], px, py), edge(v[1], v[2], px, py), edge(v[2], v[0], px, py)}, 0, 0, 0, 0};
    s.w0 = s.e[1] / t.area;
    s.w1 = s.e[2] / t.area;
    s.w2 = s.e[0] / t.area;
    s.inv_w = s.w0 * v[0].inv_w + s.w1 * v[1].inv_w + s.w2 * v[2].inv_w;
    return s;
}

// True when the pixel centres from (x0, y0) to (x1, y1) all lie outside
// one edge of the triangle, by more than any rounding of the edge values.
bool outside(const Triangle& t, double x0, double x1, double y0, double y1) {
    const double sign = t.area > 0 ? 1 : -1;
    for (int i = 0; i < 3; ++i) {
        const ScreenCorner& a = t.v[i];
        const ScreenCorner& b = t.v[(i + 1) % 3];
        const double room = 1e-6 * (std::abs(b.x - a.x) + std::abs(b.y - a.y)) *
                            (std::abs(a.x) + std::abs(a.y) + std::abs(x1) + std::abs(y1));
        bool all = true;
        for (const double px : {x0, x1}) {
            for (const double py : {y0, y1}) {
                all = all && sign * edge(a, b, px, py) < -room;
            }
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// Adds the triangle unless it has no area or lies off the picture.
void add_triangle(std::vector<Triangle>& out, const ScreenCorner (&v)[3], unsigned outline,
                  bool away, std::size_t face, int width, int height) {
    Triangle t;
    std::copy(std::begin(v), std::end(v), t.v);
    t.area = edge(v[0], v[1], v[2].x, v[2].y);
    if (!(std::abs(t.area) > 1e-9)) {
        return;
    }
    const double lo_x = std::max(0.0, std::floor(std::min({v[0].x, v[1].x, v[2].x})));
    const double hi_x = std::min(width - 1.0, std::ceil(std::max({v[0].x, v[1].x, v[2].x})));
    const double lo_y = std::max(0.0, std::floor(std::min({v[0].y, v[1].y, v[2].y})));
    const double hi_y = std::min(height - 1.0, std::ceil(std::max({v[0].y, v[1].y, v[2].y})));
    if (!(lo_x <= hi_x && lo_y <= hi_y)) {
        return;
    }
    t.lo_x = static_cast<int>(lo_x);
    t.hi_x = static_cast<int>(hi_x);
    t.lo_y = static_cast<int>(lo_y);
    t.hi_y = static_cast<int>(hi_y);
    for (int i = 0; i < 3; ++i) {
        const ScreenCorner& a = v[i];
        const ScreenCorner& b = v[(i + 1) % 3];
        t.edge_length[i] = std::hypot(b.x - a.x, b.y - a.y);
    }
    t.outline = outline;
    t.away = away;
    t.face = face;
    t.nearest = std::max({v[0].inv_w, v[1].inv_w, v[2].inv_w});
    out.push_back(t);
}

Rgb shade(const Triangle& t, const Sample& s, Shading shading) {
    if (shading == Shading::flat) {
        Rgb colour = t.away ? kFlatAway : kFlat;
        for (int i = 0; i < 3; ++i) {
            if ((t.outline >> i & 1u) != 0 && std::abs(s.e[i]) < kOutlineWidth * t.edge_length[i]) {
                colour = kOutline;
            }
        }
        return colour;
    }
    const ScreenCorner(&v)[3] = t.v;
    V3 n = normalized(
        (v[0].normal_over_w * s.w0 + v[1].normal_over_w * s.w1 + v[2].normal_over_w * s.w2) *
        (1.0 / s.inv_w));
    if (t.away) {
        n = n * -1.0;  // lit from its own side, so its shape still shows
    }
    const double light = kAmbient + kDiffuse * std::max(0.0, dot(n, kLight));
    return scaled(t.away ? kAway : kLit, light);
}

// The part of a face at or beyond the near plane, as a polygon of up to
// four corners.
std::vector<Corner> clip_to_near_plane(const Corner (&face)[3], double z_offset) {
    std::vector<Corner> out;
    for (int i = 0; i < 3; ++i) {
        const Corner& a = face[i];
        const Corner& b = face[(i + 1) % 3];
        const double wa = a.q.z + z_offset, wb = b.q.z + z_offset;
        if (wa >= kNear) {
            out.push_back(a);
        }
        if ((wa >= kNear) != (wb >= kNear)) {
            const double t = (kNear - wa) / (wb - wa);
            Corner cut;
            cut.q = a.q + (b.q - a.q) * t;
            cut.q.z = kNear - z_offset;  // exactly on the plane, whatever the rounding
            cut.normal = a.normal + (b.normal - a.normal) * t;
            cut.on_plane = true;
            out.push_back(cut);
        }
    }
    return out;
}

// A polygon as a fan of triangles; only the edges that are the face's own
// are outlined (not the cut along the near plane, nor the fan's inner
// edges).
void add_polygon(std::vector<Triangle>& out, const std::vector<Corner>& poly,
                 const Placement& place, bool away, std::size_t face, int width, int height) {
    const std::size_t m = poly.size();
    const auto own_edge = [&](std::size_t i, std::size_t j) {
        return !(poly[i].on_plane && poly[j].on_plane);
    };
    const double cx = width / 2.0, cy = height / 2.0;
    for (std::size_t k = 1; k + 1 < m; ++k) {
        const ScreenCorner tri[3] = {project(place, cx, cy, poly[0]),
                                     project(place, cx, cy, poly[k]),
                                     project(place, cx, cy, poly[k + 1])};
        unsigned outline = 0;
        outline |= (k == 1 && own_edge(0, 1)) ? 1u : 0u;
        outline |= own_edge(k, k + 1) ? 2u : 0u;
        outline |= (k + 2 == m && own_edge(k + 1, 0)) ? 4u : 0u;
        add_triangle(out, tri, outline, away, face, width, height);
    }
}

// The faces that repeat an earlier one: the same three stored positions in
// the same turning order. Drawn again, such a face would lose every pixel
// to the earlier one.
std::vector<bool> repeated_faces(const qmx::Mesh& mesh) {
    using Key = std::array<std::int32_t, 9>;
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(mesh.faces.size());
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const qmx::Triple& f = mesh.faces[i];
        std::array<qmx::Triple, 3> p = {mesh.positions[static_cast<std::size_t>(f.x)],
                                        mesh.positions[static_cast<std::size_t>(f.y)],
                                        mesh.positions[static_cast<std::size_t>(f.z)]};
        const auto less = [](const qmx::Triple& a, const qmx::Triple& b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        };
        // Started at the smallest corner, so that every rotation of a face
        // gives the same key.
        const auto first = std::min_element(p.begin(), p.end(), less);
        std::rotate(p.begin(), first, p.end());
        keys.push_back(
            {{p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z}, i});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeated(mesh.faces.size(), false);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        repeated[keys[k].second] = keys[k].first == keys[k - 1].first;
    }
    return repeated;
}

// The triangles of every face that is drawn, in file order: a triangle's
// index is its place in the order in which the faces come.
std::vector<Triangle> screen_triangles(const qmx::Mesh& mesh, const Placement& place,
                                       const View& view, std::size_t& clipped) {
    const std::vector<bool> repeated = repeated_faces(mesh);
    std::vector<Triangle> out;
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const qmx::Triple& f = mesh.faces[i];
        if (is_degenerate(mesh, f)) {
            continue;  // no area to draw
        }
        const std::size_t index[3] = {static_cast<std::size_t>(f.x), static_cast<std::size_t>(f.y),
                                      static_cast<std::size_t>(f.z)};
        const V3 p[3] = {as_v3(mesh.positions[index[0]]), as_v3(mesh.positions[index[1]]),
                         as_v3(mesh.positions[index[2]])};
        // The front of the face, from the stored numbers: before any mirror.
        const V3 face_normal = is_zero(mesh.face_normals[i])
                                   ? normalized(cross(p[1] - p[0], p[2] - p[0]))
                                   : normalized(as_v3(mesh.face_normals[i]));
        Corner corners[3];
        for (int k = 0; k < 3; ++k) {
            const qmx::Triple& n = mesh.vertex_normals[index[k]];
            corners[k].q = place.position(p[k]);
            corners[k].normal = place.direction(is_zero(n) ? face_normal : normalized(as_v3(n)));
        }
        const bool whole =
            std::all_of(std::begin(corners), std::end(corners),
                        [&](const Corner& c) { return c.q.z + place.z_offset >= kNear; });
        if (!whole) {
            ++clipped;
        }
        if (repeated[i]) {
            continue;
        }
        // Seen from the eye at (0, 0, -z_offset): away when the normal and
        // the line of sight to the face point the same way.
        const V3 centre = (corners[0].q + corners[1].q + corners[2].q) * (1.0 / 3.0);
        const V3 sight{centre.x, centre.y, centre.z + place.z_offset};
        const bool away = dot(place.direction(face_normal), sight) > 0;
        const std::vector<Corner> poly =
            whole ? std::vector<Corner>(std::begin(corners), std::end(corners))
                  : clip_to_near_plane(corners, place.z_offset);
        add_polygon(out, poly, place, away, i, view.width, view.height);
    }
    return out;
}

constexpr std::uint32_t kNoTriangle = 0xFFFFFFFFu;

// Which triangle each pixel shows, found nearest first. A pixel shows the
// triangle of the largest 1 / w there and, of equal ones, the first in file
// order: the same pixels as drawing them one by one in file order with a
// depth buffer, whatever order they are taken in here.
//
// The work is counted in pixel samples (a tile looked at counts as eight
// samples, the tiles' upkeep at an eighth of a sample per pixel it
// reads) and capped at kWorkPerPixel per pixel plus kWorkFloor: ordinary
// meshes need under 10 per pixel. The triangles that the cap leaves out are
// the farthest ones, and their faces are counted.
constexpr std::uint64_t kWorkPerPixel = 64;
constexpr std::uint64_t kWorkFloor = std::uint64_t{1} << 22;

// The picture cut into square tiles, at most 32 along a side. Once every
// pixel of a tile shows a triangle, the tile knows the farthest depth drawn
// in it (0 until then), and a triangle behind that everywhere in the tile
// is not sampled there.
struct Tiles {
    int side = 8, across = 0, down = 0;
    std::vector<double> far;
    std::vector<int> uncovered;  // pixels that show no triangle yet
    double screen_far = 0;       // the smallest of `far`

    Tiles(int width, int height) {
        side = std::max(8, (std::max(width, height) + 31) / 32);
        across = (width + side - 1) / side;
        down = (height + side - 1) / side;
        far.assign(static_cast<std::size_t>(across) * down, 0.0);
        uncovered.resize(far.size());
        for (int ty = 0; ty < down; ++ty) {
            for (int tx = 0; tx < across; ++tx) {
                uncovered[static_cast<std::size_t>(ty) * across + tx] =
                    (std::min(width, tx * side + side) - tx * side) *
                    (std::min(height, ty * side + side) - ty * side);
            }
        }
    }
};

struct Visibility {
    std::vector<std::uint32_t> owner;  // per pixel: the triangle, or kNoTriangle
    std::size_t left_out_faces = 0;
};

Visibility find_visible(const std::vector<Triangle>& tris, std::size_t faces, int width,
                        int height) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    Visibility vis;
    vis.owner.assign(w * h, kNoTriangle);
    std::vector<double> depth(w * h, 0.0);  // 1 / w of the triangle shown, 0 for none
    Tiles tiles(width, height);

    std::vector<std::uint32_t> order(tris.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return tris[a].nearest > tris[b].nearest || (tris[a].nearest == tris[b].nearest && a < b);
    });

    // 1 / w computed at a pixel may pass the value at the corners by a
    // rounding error; the tests against the tiles leave room for it.
    constexpr double kRoom = 1 + 1e-9;
    const std::uint64_t budget = kWorkPerPixel * w * h + kWorkFloor;
    const std::uint64_t tile_upkeep = static_cast<std::uint64_t>(tiles.side) * tiles.side / 8 + 1;
    std::uint64_t work = 0;
    std::vector<bool> left_out;
    for (const std::uint32_t id : order) {
        const Triangle& t = tris[id];
        if (work > budget) {
            left_out.resize(faces, false);
            left_out[t.face] = true;
            continue;
        }
        if (t.nearest * kRoom < tiles.screen_far) {
            continue;  // behind everything drawn
        }
        bool far_changed = false;
        for (int ty = t.lo_y / tiles.side; ty <= t.hi_y / tiles.side; ++ty) {
            for (int tx = t.lo_x / tiles.side; tx <= t.hi_x / tiles.side; ++tx) {
                const std::size_t at_tile = static_cast<std::size_t>(ty) * tiles.across + tx;
                const int x0 = std::max(t.lo_x, tx * tiles.side);
                const int x1 = std::min(t.hi_x, tx * tiles.side + tiles.side - 1);
                const int y0 = std::max(t.lo_y, ty * tiles.side);
                const int y1 = std::min(t.hi_y, ty * tiles.side + tiles.side - 1);
                work += 8;
                if (outside(t, x0 + 0.5, x1 + 0.5, y0 + 0.5, y1 + 0.5)) {
                    continue;
                }
                if (tiles.far[at_tile] > 0) {
                    // 1 / w is linear across the screen: its largest value
                    // on the tile's pixels is at a corner of them.
                    double bound = 0;
                    for (const double px : {x0 + 0.5, x1 + 0.5}) {
                        for (const double py : {y0 + 0.5, y1 + 0.5}) {
                            bound = std::max(bound, sample(t, px, py).inv_w);
                        }
                    }
                    if (std::min(bound, t.nearest) * kRoom < tiles.far[at_tile]) {
                        continue;
                    }
                }
                bool drawn = false;
                for (int y = y0; y <= y1; ++y) {
                    for (int x = x0; x <= x1; ++x) {
                        const Sample s = sample(t, x + 0.5, y + 0.5);
                        if (!s.inside()) {
                            continue;
                        }
                        const std::size_t at = static_cast<std::size_t>(y) * w + x;
                        const std::uint32_t shown = vis.owner[at];
                        if (s.inv_w > depth[at] ||
                            (s.inv_w == depth[at] && id < shown && shown != kNoTriangle)) {
                            tiles.uncovered[at_tile] -= shown == kNoTriangle ? 1 : 0;
                            depth[at] = s.inv_w;
                            vis.owner[at] = id;
                            drawn = true;
                        }
                    }
                }
                work += static_cast<std::uint64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
                if (drawn && tiles.uncovered[at_tile] == 0) {
                    const int x_end = std::min(width, tx * tiles.side + tiles.side);
                    const int y_end = std::min(height, ty * tiles.side + tiles.side);
                    double far = depth[static_cast<std::size_t>(ty * tiles.side) * w +
                                       static_cast<std::size_t>(tx * tiles.side)];
                    for (int y = ty * tiles.side; y < y_end; ++y) {
                        for (int x = tx * tiles.side; x < x_end; ++x) {
                            far = std::min(far, depth[static_cast<std::size_t>(y) * w + x]);
                        }
                    }
                    tiles.far[at_tile] = far;
                    far_changed = true;
                    work += tile_upkeep;
                }
            }
        }
        if (far_changed) {
            tiles.screen_far = *std::min_element(tiles.far.begin(), tiles.far.end());
            work += tiles.far.size() / 8 + 1;
        }
    }
    vis.left_out_faces =
        static_cast<std::size_t>(std::count(left_out.begin(), left_out.end(), true));
    return vis;
}

void draw_caption(Image& image, const std::string& text) {
    const int s = (image.width >= 480 && image.height >= 240) ? 2 : 1;
    const int band = (kGlyphHeight + 4) * s;
    for (int y = 0; y < std::min(band, image.height); ++y) {
        for (int x = 0; x < image.width; ++x) {
            set_pixel(image, x, y, kCaptionBand);
        }
    }
    int left = 3 * s;
    for (const char ch : text) {
        const std::uint8_t* rows = glyph_rows(static_cast<unsigned char>(ch));
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                if ((rows[row] >> (kGlyphWidth - 1 - col) & 1u) == 0) {
                    continue;
                }
                for (int dy = 0; dy < s; ++dy) {
                    for (int dx = 0; dx < s; ++dx) {
                        set_pixel(image, left + col * s + dx, 2 * s + row * s + dy, kCaptionText);
                    }
                }
            }
        }
        left += (kGlyphWidth + 1) * s;
    }
}

// The caption shows the stored name's printable ASCII characters; others
// show as '?'.
std::string caption_text(const qmx::Mesh& mesh, std::size_t clipped, std::size_t left_out) {
    std::string name;
    std::size_t end = mesh.header.name.size();
    while (end > 0 && mesh.header.name[end - 1] == ' ') {
        --end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        const char ch = mesh.header.name[i];
        name += (ch >= ' ' && ch <= '~') ? ch : '?';
    }
    std::string text = (name.empty() ? "(no name)" : name) + ": " +
                       counted(mesh.positions.size(), "vertex", "vertices") + ", " +
                       counted(mesh.faces.size(), "face", "faces") + ", " +
                       counted(clipped, "face", "faces") + " clipped";
    if (left_out > 0) {
        text += ", " + counted(left_out, "face", "faces") + " left out";
    }
    return text;
}

}  // namespace

Preview render_preview(const qmx::Mesh& mesh, const View& view) {
    const Placement place = placement(mesh, view);
    const Shading shading = has_no_normals(mesh) ? Shading::flat : Shading::lambert;
    Preview preview;
    const std::vector<Triangle> tris = screen_triangles(mesh, place, view, preview.clipped_faces);
    const Visibility vis = find_visible(tris, mesh.faces.size(), view.width, view.height);
    preview.left_out_faces = vis.left_out_faces;

    // Every pixel shaded once, by the triangle it shows.
    Image image = make_image(view.width, view.height, kBackground);
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t id = vis.owner[static_cast<std::size_t>(y) * view.width + x];
            if (id != kNoTriangle) {
                const Triangle& t = tris[id];
                set_pixel(image, x, y, shade(t, sample(t, x + 0.5, y + 0.5), shading));
            }
        }
    }
    preview.caption = caption_text(mesh, preview.clipped_faces, preview.left_out_faces);
    draw_caption(image, preview.caption);
    preview.image = std::move(image);
    return preview;
}

int run_render(const std::string& input, const std::string& output, const View& view) {
    const std::optional<qmx::Mesh> mesh = read_consistent_mesh(input);
    if (!mesh) {
        return 1;
    }
    const Preview preview = render_preview(*mesh, view);
    const std::vector<std::uint8_t> png = encode_png(preview.image);
    const ReplaceResult result = replace_file(
        output, input, [&](FileSink& sink) { sink_put(sink, png.data(), png.size()); });
    if (result == ReplaceResult::would_replace_input) {
        std::cerr << problem_line(output, "is the input file itself; it is left as it is") << '\n';
        return 1;
    }
    if (preview.left_out_faces > 0) {
        std::cerr << problem_line(input, "the preview leaves out " +
                                             counted(preview.left_out_faces, "face", "faces") +
                                             " of " + std::to_string(mesh->faces.size()) +
                                             ", the farthest: they overlap too often to draw")
                  << '\n';
    }
    return 0;
}

}  // namespace polyfold::qmxtool
