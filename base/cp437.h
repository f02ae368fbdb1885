// Code page 437, the character set of the screen and of the scene files'
// names: every byte has a visible glyph, shown on the terminal as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace polyfold {

// Appends the UTF-8 form of a CP437 byte's glyph; never a control character.
void append_glyph_utf8(std::string& out, unsigned char ch);

// The CP437 byte whose glyph is `cp`, for typed text; -1 when CP437 has no
// such glyph. Printable ASCII maps to itself.
int cp437_from_unicode(char32_t cp);

// `text` for a line of its own on a terminal or in a log: UTF-8 text reads
// as written, while every control (0 to 31, 127, the C1 controls in UTF-8),
// every character that steers the layout (line separators, direction
// overrides) and every byte that is no part of a valid UTF-8 character
// shows as the UTF-8 form of the CP437 glyph of each of its bytes.
std::string visible_text(std::string_view text);

// What a UTF-8 lead byte starts: the number of continuation bytes that
// follow (0 for a byte that starts no multi-byte sequence) and the code
// point bits the lead byte holds.
struct Utf8Lead {
    int follow = 0;
    char32_t bits = 0;
};
Utf8Lead utf8_lead(unsigned char lead);

// A file name from the command line, for the screen: UTF-8 sequences that
// have a CP437 glyph become that byte; every other byte stays as it is.
std::string display_name(std::string_view name);

// Text from the command line as the keyboard gives it at a prompt of a
// UTF-8 terminal: every multi-byte character becomes the CP437 byte of its
// glyph, ASCII stays. Nothing when the text holds no multi-byte character,
// is not valid UTF-8, or holds a character that CP437 has no glyph for.
std::optional<std::string> cp437_from_utf8(std::string_view text);

}  // namespace polyfold
