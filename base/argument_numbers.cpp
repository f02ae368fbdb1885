/*
 * Turns command-line text into 32-bit numbers, puts them into ConversionSettings and words the
 * usage errors. argument_number strips the blanks and the sign and hands the bare digits to
 * decimal_value or hex_number. convert_argument folds a failure into 0, which set_number_setting
 * in turn reads as "use the default". positive_number stands apart: it accepts no blank, sign or
 * "$", and its 0 means failure.
 */
#include "base/argument_numbers.h"

namespace polyfold {

namespace {

int hex_value(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// The value of a decimal number, nothing when it leaves the 32-bit signed
// range or holds another character.
std::optional<std::int32_t> decimal_value(std::string_view digits, bool negative) {
    std::int64_t value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        value = value * 10 + (ch - '0');
        // The bound is one above the largest result because the sign is applied later: 2147483648
        // passes here, becomes the smallest value behind a "-", and is refused below without one.
        // Checking after every digit also keeps the 64-bit sum from overflowing on long input.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// The two's-complement value of at most 32 significant bits of hexadecimal
// digits, nothing when there are more or another character; a leading "-"
// negates it (wrapping, so that -$80000000 stays the smallest value).
std::optional<std::int32_t> hex_number(std::string_view digits, bool negative) {
    std::uint64_t value = 0;
    for (const char ch : digits) {
        const int v = hex_value(ch);
        if (v < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(v);
        // The value is tested, not the digit count, so leading zeros are free: $0000000001 is 1,
        // while $100000000 fails at its ninth digit.
        if (value > 0xFFFFFFFFULL) {
            return std::nullopt;
        }
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Unsigned subtraction wraps, where negating the smallest signed value would overflow. -$1
        // gives 0xFFFFFFFF, which is -1, and -$FFFFFFFF gives 1.
        bits = 0U - bits;
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::optional<std::int32_t> argument_number(std::string_view text) {
    // Only leading spaces are skipped; a tab or a trailing space reaches the digit loops and fails
    // there.
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos < text.size() && text[pos] == '$') {
        const std::string_view digits = text.substr(pos + 1);
        return digits.empty() ? std::nullopt : hex_number(digits, negative);
    }
    const std::string_view digits = text.substr(pos);
    // The digit loops would return 0 for no digits at all, so a lone sign has to be caught here,
    // as a lone "$" is above.
    return digits.empty() ? std::nullopt : decimal_value(digits, negative);
}

std::int32_t convert_argument(std::string_view text) {
    return argument_number(text).value_or(0);
}

std::int32_t positive_number(std::string_view text) {
    std::int64_t value = 0;
    // Empty text skips the loop and gives 0 as well, the same answer as for a refused character.
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return 0;
        }
        value = value * 10 + (ch - '0');
        if (value > INT32_MAX) {
            return 0;
        }
    }
    return static_cast<std::int32_t>(value);
}

void set_number_setting(ConversionSettings& settings, std::size_t place, std::int32_t number) {
    // A fresh object supplies the defaults, so a 0 brings the default back even if the setting
    // already held another value.
    const ConversionSettings defaults;
    switch (place) {
        case 0: {
            // The test for 0 must follow the narrowing: 65536 has 0 in its low 16 bits and so
            // selects the default, while 40000 becomes -25536.
            const auto normal_size = static_cast<std::int16_t>(number);
            settings.normal_size = normal_size != 0 ? normal_size : defaults.normal_size;
            break;
        }
        case 1:
            settings.eye_distance = number != 0 ? number : defaults.eye_distance;
            break;
        case 2:
            settings.z_offset = number != 0 ? number : defaults.z_offset;
            break;
        case 3: {
            const auto scale = static_cast<std::int16_t>(number);
            settings.scale = scale != 0 ? scale : defaults.scale;
            break;
        }
        default:
            break;
    }
}

std::string named_number_error(std::string_view option, std::string_view value) {
    std::string error = "--";
    error += option;
    error +=
        " needs a number, decimal or hexadecimal behind \"$\" (such as 200, -3 or $C8), not \"";
    error += value;
    error += '"';
    return error;
}

std::string whole_number_error(std::string_view option, std::string_view value, std::int64_t low,
                               std::int64_t high) {
    std::string error = "--";
    error += option;
    error += " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not \"";
    error += value;
    error += '"';
    return error;
}

std::string positive_number_error(std::string_view option, std::string_view value) {
    return whole_number_error(option, value, 1, INT32_MAX);
}

}  // namespace polyfold
