// qmxtool render: a shaded preview of the mesh as the renderer would see it,
// through the file's own eye_distance and z_offset.
//
// Each position p is first tilted about the horizontal axis and then turned
// about the vertical one (both through the origin, which is the mesh's
// centre), giving q. With e = eye_distance and w = q.z + z_offset, the point lands at
//     column = width / 2 + e * q.x / w,   row = height / 2 - e * q.y / w
// (y upwards, z away from the eye). Faces are clipped at the near plane
// w = 1, so that nothing at or behind the eye (w <= 0) is drawn.
#pragma once

#include <cstddef>
#include <string>

#include "qmx/reader.h"
#include "qmxtool/png_file.h"

namespace polyfold::qmxtool {

struct View {
    int width = 640;
    int height = 480;
    double tilt = 0;  // degrees, first; positive brings the top (+y) into view
    double turn = 0;  // degrees, then; positive brings the right side (+x) into view
};

// The colours of the preview, for the tests that look at its pixels.
inline constexpr Rgb kBackground{28, 34, 46};
inline constexpr Rgb kCaptionBand{0, 0, 0};
inline constexpr Rgb kCaptionText{235, 235, 235};

struct Preview {
    Image image;
    std::size_t clipped_faces = 0;  // faces with a corner before the near plane
    std::string caption;
};

// Draws a consistent mesh. Lambert shading from the stored vertex normals (a
// corner whose vertex normal is (0, 0, 0) takes the face's normal); a mesh
// without normals is flat grey with outlined faces. A face whose normal
// points away from the eye is drawn red, so that reversed normals stand out.
Preview render_preview(const qmx::Mesh& mesh, const View& view);

// Reads `input`, renders it and writes the PNG file `output`; gives the exit
// status (1 with one line on standard error for a user-level problem).
int run_render(const std::string& input, const std::string& output, const View& view);

}  // namespace polyfold::qmxtool
