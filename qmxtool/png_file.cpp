/*
 * Builds RGB images in memory and encodes them as PNG into a byte vector. make_image fixes the
 * size and fills the pixels, set_pixel changes single ones, and encode_png runs libpng with a
 * write callback that appends to its vector. Errors cross the C library in two steps: the callback
 * turns an exception into a libpng error, which jumps back into encode_into, and encode_png turns
 * the resulting false into a RuntimeError.
 */
#include "qmxtool/png_file.h"

#include <png.h>

#include <cstddef>

#include "base/run_error.h"

namespace polyfold::qmxtool {

namespace {

// What libpng carries as its I/O pointer and hands back to append_bytes; the vector stays with
// encode_png.
struct PngOutput {
    std::vector<std::uint8_t>* bytes = nullptr;
    bool out_of_memory = false;
};

// The exception must not travel through libpng's C frames, so it is caught here and only noted.
// png_error is called after the handler has ended, because a longjmp out of it would leave the
// exception unfinished.
void append_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        out->bytes->insert(out->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        out->out_of_memory = true;
    }
    if (out->out_of_memory) {
        png_error(png, "out of memory");  // leaves through the setjmp below
    }
}

// Given explicitly because with a null flush function libpng may fall back to its own, which
// treats the I/O pointer as a FILE.
void no_flush(png_structp) {}

// libpng reports its errors by longjmp, so nothing here owns memory of its
// own between the setjmp and the end: the caller's vector takes the bytes.
bool encode_into(const Image& image, PngOutput& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp gives 0 on the direct call and non-zero when libpng jumps back, so this branch is the
    // clean-up for every libpng call below it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: at a width of 640 a row has 1920 bytes, and row 2 starts at
    // byte 3840.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Image make_image(int width, int height, Rgb fill) {
    Image image;
    image.width = width;
    image.height = height;
    // Each factor is widened first, so the product is not computed in int. Neither size may be
    // negative.
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = fill.r;
        image.rgb[i + 1] = fill.g;
        image.rgb[i + 2] = fill.b;
    }
    return image;
}

// Pixels outside the image are dropped silently, which lets draw_caption run past the right edge.
// With a width of 640, pixel (5, 2) starts at (2 * 640 + 5) * 3 = 3855.
void set_pixel(Image& image, int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                           3;
    image.rgb[at] = colour.r;
    image.rgb[at + 1] = colour.g;
    image.rgb[at + 2] = colour.b;
}

std::vector<std::uint8_t> encode_png(const Image& image) {
    // Owned here, outside the reach of the longjmp, so partly written bytes are released normally
    // when the throw unwinds.
    std::vector<std::uint8_t> bytes;
    PngOutput out;
    out.bytes = &bytes;
    if (!encode_into(image, out)) {
        throw RuntimeError{kStatusOutOfMemory, "out of memory (encoding the PNG image)", true};
    }
    return bytes;
}

}  // namespace polyfold::qmxtool
