// Code page 437 on a UTF-8 terminal: names from the command line and text
// for report lines.
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace polyfold {
namespace {

// A file name from the command line is UTF-8; on the screen it becomes the
// CP437 bytes of the glyphs it names, and shows as typed. Bytes that are no
// such sequence stay as they are (and show as their own glyphs).
TEST(DisplayName, Utf8WithACp437GlyphBecomesThatByte) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"box.asc", "box.asc"},
        {"szene_\xc3\xbc.asc", "szene_\x81.asc"},  // ü
        {"\xe2\x96\xa0 \xce\xb1", "\xfe \xe0"},    // ■ α: three and two bytes
        {"\xe2\x82\xac.asc", "\xe2\x82\xac.asc"},  // € has no CP437 glyph
        {"cut\xc3", "cut\xc3"},                    // a sequence cut off at the end
        {"\xc3(x", "\xc3(x"},                      // a lead byte without its follower
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes, no glyph
    };
    for (const Case& k : cases) {
        EXPECT_EQ(display_name(k.name), k.shown) << k.name;
    }
}

// A name from the command line as a UTF-8 keyboard types it: only when it
// holds UTF-8 characters, and only when every one has a CP437 glyph.
TEST(Cp437FromUtf8, GivesTheBytesOfTheGlyphsOrNothing) {
    struct Case {
        std::string text;
        std::optional<std::string> typed;
    };
    const Case cases[] = {
        {"M\xc3\xbcller", "M\x81ller"},              // ü
        {"\xe2\x96\xa0 \xce\xb1\t", "\xfe \xe0\t"},  // ■ α, and ASCII as it is
        {"Box01", std::nullopt},                     // nothing to map
        {"", std::nullopt},
        {"M\x81ller", std::nullopt},     // CP437 already: no UTF-8
        {"\xe2\x82\xac", std::nullopt},  // € has no glyph
        {"\xc3\xbc\xc3", std::nullopt},  // cut off
        {"\xc0\xa0", std::nullopt},      // overlong
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_from_utf8(c.text), c.typed) << c.text;
    }
}

// Text for a report line: UTF-8 reads as written; controls, C1 controls in
// UTF-8 and stray bytes show as their glyphs, so nothing can steer the
// terminal or break the line.
TEST(VisibleText, ControlsShowAsGlyphsAndUtf8AsWritten) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain (reading box.asc)", "plain (reading box.asc)"},
        {"a\x1b[2J\nb\x7f",
         "a\xe2\x86\x90[2J\xe2\x97\x99"
         "b\xe2\x8c\x82"},                                               // ← ◙ ⌂
        {"szene_\xc3\xbc \xe2\x82\xac", "szene_\xc3\xbc \xe2\x82\xac"},  // ü € stay
        {"b\xc2\x9b"
         "31m",
         "b\xe2\x94\xac\xc2\xa2"
         "31m"},                           // C1 CSI in UTF-8: ┬ ¢
        {"\x9b\xff", "\xc2\xa2\xc2\xa0"},  // stray bytes: ¢ and the blank
        // A surrogate, an overlong form, beyond U+10FFFF, a direction override:
        // each byte as its glyph (φ á Ç, α é á, ⌠ É Ç Ç, Γ Ç «).
        {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},
        {"\xe0\x82\xa0", "\xce\xb1\xc3\xa9\xc3\xa1"},
        {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},
        {"\xe2\x80\xae", "\xce\x93\xc3\x87\xc2\xab"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(visible_text(k.text), k.shown) << k.text;
    }
}

}  // namespace
}  // namespace polyfold
