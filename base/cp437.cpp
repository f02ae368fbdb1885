/*
 * Translates between CP437 bytes and Unicode through one glyph table that is read in both
 * directions. append_glyph_utf8 looks a byte up and encodes it, and cp437_from_unicode searches
 * for the way back. utf8_char_at decodes and checks one multi-byte character for the three
 * functions that walk a text. These differ in what they do when a character cannot be used:
 * visible_text shows the glyphs of its bytes, display_name keeps the bytes, and cp437_from_utf8
 * refuses the whole text.
 */
#include "base/cp437.h"

#include <array>
#include <optional>

namespace polyfold {

namespace {

// Indexed by the CP437 byte. The control positions hold visible glyphs or a space, which is what
// keeps control characters out of the output. Entries are 16 bits wide, so a glyph takes at most
// three UTF-8 bytes.
constexpr std::array<std::uint16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

void append_glyph_utf8(std::string& out, unsigned char ch) {
    // Byte 0x82 is U+00E9 and comes out as the two bytes C3 A9; byte 0x01 is U+263A and comes out
    // as the three bytes E2 98 BA.
    const char32_t cp = kGlyphs[ch];
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int cp437_from_unicode(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) {
        return static_cast<int>(cp);
    }
    // The search leaves out the bytes below 0x80, so U+263A, the glyph of byte 1, gives -1: typed
    // text cannot turn into a control byte this way.
    for (int i = 0x80; i < 0x100; ++i) {
        if (kGlyphs[i] == cp) {
            return i;
        }
    }
    return -1;
}

namespace {

// The multi-byte UTF-8 character that starts at text[i], if one does: its
// code point and its length in bytes.
struct Utf8Char {
    char32_t cp = 0;
    std::size_t length = 0;
};

// Needs i < text.size(). ASCII, a stray continuation byte and a sequence cut off by the end of the
// text all give nothing.
std::optional<Utf8Char> utf8_char_at(std::string_view text, std::size_t i) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(text[i]));
    const std::size_t length = static_cast<std::size_t>(lead.follow) + 1;
    if (lead.follow == 0 || i + length > text.size()) {
        return std::nullopt;
    }
    char32_t cp = lead.bits;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // A sequence broken off by another character is refused as a whole; callers that go on
        // then step over one byte only, so the character that broke it is still read.
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points beyond Unicode are
    // no characters.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    // kShortest holds the smallest code point that needs each length. C0 AF decodes to 0x2F, which
    // is below the 0x80 that two bytes start at, and is refused.
    if (cp < kShortest[length - 1] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return std::nullopt;
    }
    return Utf8Char{cp, length};
}

// Characters that steer the terminal's layout rather than show: the C1
// controls, the line and paragraph separators, and the direction marks,
// embeddings, overrides and isolates.
bool steers_layout(char32_t cp) {
    // The first test is enough for the C1 controls because utf8_char_at yields nothing below 0x80.
    return cp < 0xA0 || cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string visible_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 32 && b < 127) {
            shown.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // A UTF-8 character that shows stays as it is.
        const std::optional<Utf8Char> ch = utf8_char_at(text, i);
        if (ch && !steers_layout(ch->cp)) {
            shown.append(text.substr(i, ch->length));
            i += ch->length;
        } else {
            // Only this one byte is consumed. The continuation bytes of a refused character come
            // round again and start nothing, so each shows its own glyph: C2 85, a C1 control,
            // becomes two glyphs.
            append_glyph_utf8(shown, b);  // a control, a C1 control or a stray byte
            ++i;
        }
    }
    return shown;
}

// The high bits of the lead byte give the length: 0xE2 is 1110 0010, so two bytes follow and the
// bits are 2. Leads such as 0xC0 or 0xF5 pass here and are refused by the range check in
// utf8_char_at.
Utf8Lead utf8_lead(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return {1, static_cast<char32_t>(lead & 0x1F)};
    }
    if ((lead & 0xF0) == 0xE0) {
        return {2, static_cast<char32_t>(lead & 0x0F)};
    }
    if ((lead & 0xF8) == 0xF0) {
        return {3, static_cast<char32_t>(lead & 0x07)};
    }
    return {};
}

std::string display_name(std::string_view name) {
    std::string shown;
    std::size_t i = 0;
    while (i < name.size()) {
        const std::optional<Utf8Char> ch = utf8_char_at(name, i);
        // ASCII and malformed bytes do not decode, so they take the -1 path and are copied singly.
        // A mapped value of 0 or more implies that ch holds a character, which the step by
        // ch->length relies on.
        const int mapped = ch ? cp437_from_unicode(ch->cp) : -1;
        if (mapped >= 0) {
            shown.push_back(static_cast<char>(mapped));
            i += ch->length;
        } else {
            shown.push_back(name[i]);
            ++i;
        }
    }
    return shown;
}

std::optional<std::string> cp437_from_utf8(std::string_view text) {
    std::string typed;
    bool mapped = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII has to be taken first, control bytes included: utf8_char_at gives nothing for it,
        // which below would refuse the text.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            typed.push_back(text[i]);
            ++i;
            continue;
        }
        const std::optional<Utf8Char> ch = utf8_char_at(text, i);
        const int byte = ch ? cp437_from_unicode(ch->cp) : -1;
        if (byte < 0) {
            return std::nullopt;
        }
        typed.push_back(static_cast<char>(byte));
        i += ch->length;
        mapped = true;
    }
    // Pure ASCII and empty text end here, so an empty result does not by itself mean that the text
    // was invalid.
    if (!mapped) {
        return std::nullopt;
    }
    return typed;
}

}  // namespace polyfold
