// A 5x7 bitmap font of the printable ASCII characters, for the one-line
// caption of a preview.
#pragma once

#include <cstdint>

namespace polyfold::qmxtool {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The rows of a character's glyph, top first; bit 4 of a row is its left
// column. Characters outside ' ' to '~' show as '?'.
const std::uint8_t* glyph_rows(unsigned char ch);

}  // namespace polyfold::qmxtool
