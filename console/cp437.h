// Code page 437, the character set of the screen and of the scene files'
// names: every byte has a visible glyph, shown on the terminal as Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace polyfold {

// Appends the UTF-8 form of a CP437 byte's glyph; never a control character.
void append_glyph_utf8(std::string& out, unsigned char ch);

// The CP437 byte whose glyph is `cp`, for typed text; -1 when CP437 has no
// such glyph. Printable ASCII maps to itself.
int cp437_from_unicode(char32_t cp);

// A file name from the command line, for the screen: UTF-8 sequences that
// have a CP437 glyph become that byte; every other byte stays as it is.
std::string display_name(std::string_view name);

}  // namespace polyfold
