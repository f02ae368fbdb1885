// An RGB image and its PNG encoding through libpng.
#pragma once

#include <cstdint>
#include <vector>

namespace polyfold::qmxtool {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, rows top first
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

Image make_image(int width, int height, Rgb fill);
void set_pixel(Image& image, int x, int y, Rgb colour);

// The PNG file of the image: 8-bit RGB, no interlacing. Running out of
// memory inside libpng is the out-of-memory RuntimeError.
std::vector<std::uint8_t> encode_png(const Image& image);

}  // namespace polyfold::qmxtool
