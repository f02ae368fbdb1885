/*
 * Multiplies decimal text by an integer without floating point: whole digits and fraction digits
 * are worked separately, then the fraction's carry is added.
 */
#include "asc/decimal_product.h"

#include <algorithm>
#include <climits>

namespace polyfold {

namespace {

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

std::optional<std::int64_t> multiplied_number(std::string_view text, std::size_t& pos,
                                              std::int32_t multiply) {
    constexpr std::int64_t kMax = INT32_MAX;
    std::int64_t whole = 0;
    for (; pos < text.size() && is_digit(text[pos]); ++pos) {
        // Held at kMax + 1, so a long digit run cannot overflow while pos still passes all of it.
        whole = std::min(whole * 10 + (text[pos] - '0'), kMax + 1);
    }
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t first = ++pos;
        while (pos < text.size() && is_digit(text[pos])) {
            ++pos;
        }
        // Last digit first: 2.75 times 3 carries 15 / 10 = 1, then (21 + 1) / 10 = 2, giving 6 + 2
        // = 8.
        for (std::size_t k = pos; k > first; --k) {
            fraction = ((text[k - 1] - '0') * std::int64_t{multiply} + fraction) / 10;
        }
    }
    if (whole > kMax) {
        return std::nullopt;
    }
    const std::int64_t product = whole * multiply + fraction;  // below 2^62
    if (product > kMax) {
        return std::nullopt;
    }
    return product;
}

}  // namespace polyfold
