#include "qmxtool/render.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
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

struct Raster {
    Image image;
    std::vector<double> depth;  // 1 / w of the nearest face drawn, 0 where none is
    double centre_x = 0, centre_y = 0;
    double eye = 0;
};

ScreenCorner project(const Raster& raster, const Corner& c, double z_offset) {
    const double w = c.q.z + z_offset;
    ScreenCorner s;
    s.x = raster.centre_x + raster.eye * c.q.x / w;
    s.y = raster.centre_y - raster.eye * c.q.y / w;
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

// Fills one triangle, nearer than what is already drawn. Bit i of `outline`
// asks for the edge from corner i to corner i + 1 to be outlined.
void draw_triangle(Raster& r, const ScreenCorner (&v)[3], unsigned outline, Shading shading,
                   bool away) {
    const double area = edge(v[0], v[1], v[2].x, v[2].y);
    if (!(std::abs(area) > 1e-9)) {
        return;
    }
    const double lo_x = std::max(0.0, std::floor(std::min({v[0].x, v[1].x, v[2].x})));
    const double hi_x =
        std::min(r.image.width - 1.0, std::ceil(std::max({v[0].x, v[1].x, v[2].x})));
    const double lo_y = std::max(0.0, std::floor(std::min({v[0].y, v[1].y, v[2].y})));
    const double hi_y =
        std::min(r.image.height - 1.0, std::ceil(std::max({v[0].y, v[1].y, v[2].y})));
    if (lo_x > hi_x || lo_y > hi_y) {
        return;
    }
    double edge_length[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenCorner& a = v[i];
        const ScreenCorner& b = v[(i + 1) % 3];
        edge_length[i] = std::hypot(b.x - a.x, b.y - a.y);
    }
    for (int y = static_cast<int>(lo_y); y <= static_cast<int>(hi_y); ++y) {
        for (int x = static_cast<int>(lo_x); x <= static_cast<int>(hi_x); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // e[i] belongs to the edge from corner i to corner i + 1; the
            // weight of a corner is the edge opposite it.
            const double e[3] = {edge(v[0], v[1], px, py), edge(v[1], v[2], px, py),
                                 edge(v[2], v[0], px, py)};
            const double w0 = e[1] / area, w1 = e[2] / area, w2 = e[0] / area;
            if (w0 < 0 || w1 < 0 || w2 < 0) {
                continue;
            }
            const double inv_w = w0 * v[0].inv_w + w1 * v[1].inv_w + w2 * v[2].inv_w;
            const std::size_t at = static_cast<std::size_t>(y) * r.image.width + x;
            if (inv_w <= r.depth[at]) {
                continue;
            }
            r.depth[at] = inv_w;
            Rgb colour;
            if (shading == Shading::flat) {
                colour = away ? kFlatAway : kFlat;
                for (int i = 0; i < 3; ++i) {
                    if ((outline >> i & 1u) != 0 &&
                        std::abs(e[i]) < kOutlineWidth * edge_length[i]) {
                        colour = kOutline;
                    }
                }
            } else {
                V3 n = normalized(
                    (v[0].normal_over_w * w0 + v[1].normal_over_w * w1 + v[2].normal_over_w * w2) *
                    (1.0 / inv_w));
                if (away) {
                    n = n * -1.0;  // lit from its own side, so its shape still shows
                }
                const double light = kAmbient + kDiffuse * std::max(0.0, dot(n, kLight));
                colour = scaled(away ? kAway : kLit, light);
            }
            set_pixel(r.image, x, y, colour);
        }
    }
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

// Draws a polygon as a fan of triangles; only the edges that are the face's
// own are outlined (not the cut along the near plane, nor the fan's inner
// edges).
void draw_polygon(Raster& r, const std::vector<Corner>& poly, double z_offset, Shading shading,
                  bool away) {
    const std::size_t m = poly.size();
    const auto own_edge = [&](std::size_t i, std::size_t j) {
        return !(poly[i].on_plane && poly[j].on_plane);
    };
    for (std::size_t k = 1; k + 1 < m; ++k) {
        const ScreenCorner tri[3] = {project(r, poly[0], z_offset), project(r, poly[k], z_offset),
                                     project(r, poly[k + 1], z_offset)};
        unsigned outline = 0;
        outline |= (k == 1 && own_edge(0, 1)) ? 1u : 0u;
        outline |= own_edge(k, k + 1) ? 2u : 0u;
        outline |= (k + 2 == m && own_edge(k + 1, 0)) ? 4u : 0u;
        draw_triangle(r, tri, outline, shading, away);
    }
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

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The caption shows the stored name's printable ASCII characters; others
// show as '?'.
std::string caption_text(const qmx::Mesh& mesh, std::size_t clipped) {
    std::string name;
    std::size_t end = mesh.header.name.size();
    while (end > 0 && mesh.header.name[end - 1] == ' ') {
        --end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        const char ch = mesh.header.name[i];
        name += (ch >= ' ' && ch <= '~') ? ch : '?';
    }
    return (name.empty() ? "(no name)" : name) + ": " +
           counted(mesh.positions.size(), "vertex", "vertices") + ", " +
           counted(mesh.faces.size(), "face", "faces") + ", " + counted(clipped, "face", "faces") +
           " clipped";
}

}  // namespace

Preview render_preview(const qmx::Mesh& mesh, const View& view) {
    Raster r;
    r.image = make_image(view.width, view.height, kBackground);
    r.depth.assign(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height),
                   0.0);
    r.centre_x = view.width / 2.0;
    r.centre_y = view.height / 2.0;
    r.eye = mesh.header.eye_distance;
    const double z_offset = mesh.header.z_offset;
    const Rotation rot = rotation(view);
    const Shading shading = has_no_normals(mesh) ? Shading::flat : Shading::lambert;

    Preview preview;
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const qmx::Triple& f = mesh.faces[i];
        if (is_degenerate(mesh, f)) {
            continue;  // no area to draw
        }
        const std::size_t index[3] = {static_cast<std::size_t>(f.x), static_cast<std::size_t>(f.y),
                                      static_cast<std::size_t>(f.z)};
        const V3 p[3] = {as_v3(mesh.positions[index[0]]), as_v3(mesh.positions[index[1]]),
                         as_v3(mesh.positions[index[2]])};
        const V3 face_normal = is_zero(mesh.face_normals[i])
                                   ? normalized(cross(p[1] - p[0], p[2] - p[0]))
                                   : normalized(as_v3(mesh.face_normals[i]));
        Corner corners[3];
        for (int k = 0; k < 3; ++k) {
            const qmx::Triple& n = mesh.vertex_normals[index[k]];
            corners[k].q = rotate(rot, p[k]);
            corners[k].normal = rotate(rot, is_zero(n) ? face_normal : normalized(as_v3(n)));
        }
        // Seen from the eye at (0, 0, -z_offset): away when the normal and
        // the line of sight to the face point the same way.
        const V3 centre = (corners[0].q + corners[1].q + corners[2].q) * (1.0 / 3.0);
        const V3 sight{centre.x, centre.y, centre.z + z_offset};
        const bool away = dot(rotate(rot, face_normal), sight) > 0;

        const bool whole = std::all_of(std::begin(corners), std::end(corners),
                                       [&](const Corner& c) { return c.q.z + z_offset >= kNear; });
        if (!whole) {
            ++preview.clipped_faces;
        }
        const std::vector<Corner> poly =
            whole ? std::vector<Corner>(std::begin(corners), std::end(corners))
                  : clip_to_near_plane(corners, z_offset);
        draw_polygon(r, poly, z_offset, shading, away);
    }
    preview.caption = caption_text(mesh, preview.clipped_faces);
    draw_caption(r.image, preview.caption);
    preview.image = std::move(r.image);
    return preview;
}

int run_render(const std::string& input, const std::string& output, const View& view) {
    const std::optional<qmx::Mesh> mesh = read_consistent_mesh(input);
    if (!mesh) {
        return 1;
    }
    const std::vector<std::uint8_t> png = encode_png(render_preview(*mesh, view).image);
    const ReplaceResult result = replace_file(
        output, input, [&](FileSink& sink) { sink_put(sink, png.data(), png.size()); });
    if (result == ReplaceResult::would_replace_input) {
        std::cerr << problem_line(output, "is the input file itself; it is left as it is") << '\n';
        return 1;
    }
    return 0;
}

}  // namespace polyfold::qmxtool
