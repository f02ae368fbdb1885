// The fields of a scene line as the passes take them apart: the blanks
// behind a colon, the digit run of a count, a coordinate or a face index,
// and where a character (the colon of "X:", "A:" and the end markers)
// stands. Character positions are 0-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asc/text_line.h"

namespace polyfold {

// Moves `pos` past any blanks (space or tab), as behind the colon of a count,
// a coordinate or a face index.
inline void skip_blanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        ++pos;
    }
}

// The longest run of the digits 0 to 9 starting at `pos` (up to the line's
// end), as a 32-bit signed value; an empty run and a value above 2^31 - 1
// give 0. `pos` moves behind the run. Inline: the mesh reader reads three
// numbers a line.
inline std::int32_t digit_run(std::string_view line, std::size_t& pos) {
    constexpr std::uint64_t kMax = 2147483647;
    const auto digit = [&line](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(line[i])) - unsigned{'0'};
    };
    std::uint64_t value = 0;
    std::size_t i = pos;
    for (; i < line.size() && digit(i) <= 9; ++i) {
        value = value * 10 + digit(i);
        if (value > kMax) {
            // Too large: the rest of the run is passed over and the value is 0.
            for (++i; i < line.size() && digit(i) <= 9; ++i) {
            }
            pos = i;
            return 0;
        }
    }
    pos = i;
    return static_cast<std::int32_t>(value);
}

// The positions of `c` in the first 255 characters of `line`, in order, in
// `out`; returns how many there are.
std::size_t positions_of(std::string_view line, char c, std::uint8_t (&out)[kMaxLineLength]);

}  // namespace polyfold
