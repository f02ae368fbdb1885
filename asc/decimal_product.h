// The exact product of a decimal number's text and a whole multiplier, cut
// to an integer: the converter's --multiply, shared by every reader of
// coordinates written as decimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace polyfold {

// The decimal number at `pos` (digits, then a point and fraction digits)
// times `multiply`, truncated toward zero, computed exactly on the digits:
// the fraction's share is the carry that a long multiplication of its
// digits by `multiply` brings past the point. pos moves behind the number;
// anything behind it, an exponent too, is left. Nothing when the product is
// beyond 32 bits.
std::optional<std::int64_t> multiplied_number(std::string_view text, std::size_t& pos,
                                              std::int32_t multiply);

}  // namespace polyfold
