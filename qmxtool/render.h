// qmxtool render: a shaded preview of the mesh as the renderer would see it,
// through the file's own eye_distance and z_offset unless the view says
// otherwise.
//
// Each position p is first moved so that the centre of the view lies at the
// origin (the mesh's own origin, or with `fit` the centre of its bounding
// sphere), mirrored in z when `right_handed`, stood up when `z_up`, tilted
// about the horizontal axis and then turned about the vertical one, giving
// q. With e = eye_distance and w = q.z + z_offset, the point lands at
//     column = width / 2 + e * q.x / w,   row = height / 2 - e * q.y / w
// (y upwards, z away from the eye). Faces are clipped at the near plane
// w = 1, so that nothing at or behind the eye (w <= 0) is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "qmx/reader.h"
#include "qmxtool/png_file.h"

namespace polyfold::qmxtool {

struct View {
    int width = 640;
    int height = 480;
    double tilt = 0;  // degrees, first; positive brings the top (+y) into view
    double turn = 0;  // degrees, then; positive brings the right side (+x) into view
    // Centred on the bounding sphere, with an eye_distance and z_offset that
    // make the sphere span kFitSpan of the picture's smaller side.
    bool fit = false;
    std::optional<std::int32_t> eye_distance;  // in place of the file's
    std::optional<std::int32_t> z_offset;
    // The stored +z points up: a tilt of 90 degrees before `tilt` and `turn`.
    bool z_up = false;
    // Drawn as right-handed viewers draw the same numbers (x right, y up, z
    // towards the eye): the stored z is negated. The front of a face is
    // decided before the mirror, so a face seen from its front in such a
    // viewer is seen from its front here too.
    bool right_handed = false;
};

// The share of the picture's smaller side that the bounding sphere spans
// with `fit`.
inline constexpr double kFitSpan = 0.85;

// The colours of the preview, for the tests that look at its pixels.
inline constexpr Rgb kBackground{28, 34, 46};
inline constexpr Rgb kCaptionBand{0, 0, 0};
inline constexpr Rgb kCaptionText{235, 235, 235};

struct Preview {
    Image image;
    std::size_t clipped_faces = 0;  // faces with a corner before the near plane
    // Faces not drawn because the picture's work ran out (see
    // render_preview); 0 for any ordinary mesh.
    std::size_t left_out_faces = 0;
    std::string caption;
};

// Draws a consistent mesh. Lambert shading from the stored vertex normals (a
// corner whose vertex normal is (0, 0, 0) takes the face's normal); a mesh
// without normals is flat grey with outlined faces. A face whose normal
// points away from the eye is drawn red, so that reversed normals stand out.
//
// Where faces overlap, the nearest is drawn, and of faces at the same depth
// the first in the file. The work is bounded by the picture's size, not by
// how often faces overlap: a face that repeats an earlier one (the same
// corners in the same turning order) is drawn once, faces are drawn nearest
// first, every pixel is shaded once, and a face is skipped wherever the
// faces already drawn hide it. A mesh that still needs more than a fixed
// amount of work per pixel has its farthest faces left out and counted.
Preview render_preview(const qmx::Mesh& mesh, const View& view);

// Reads `input`, renders it and writes the PNG file `output`; gives the exit
// status (1 with one line on standard error for a user-level problem).
int run_render(const std::string& input, const std::string& output, const View& view);

}  // namespace polyfold::qmxtool
