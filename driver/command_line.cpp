/*
 * Turns the file name and the numbers behind it into conversion settings. build_settings derives
 * the output path from the file name and passes each number through convert_argument, which strips
 * blanks and a sign and hands the digits to the decimal or hexadecimal reader. Zero stands for
 * failure all the way, so a bad number and a typed 0 both leave the default.
 */
#include "driver/command_line.h"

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

// The value of a decimal number, 0 when it leaves the 32-bit signed range.
std::int32_t decimal_value(std::string_view digits, bool negative) {
    std::int64_t value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            return 0;
        }
        value = value * 10 + (ch - '0');
        // Checked at each digit, so the 64-bit value cannot overflow however long the input is.
        // 2147483648 still passes, because a minus sign may make it the smallest 32-bit value.
        if (value > 2147483648LL) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// The two's-complement value of at most 32 significant bits of hexadecimal
// digits, 0 when there are more; a leading "-" negates it (wrapping, so that
// -$80000000 stays the smallest value).
std::int32_t hex_number(std::string_view digits, bool negative) {
    std::uint64_t value = 0;
    for (const char ch : digits) {
        const int v = hex_value(ch);
        if (v < 0) {
            return 0;
        }
        value = value * 16 + static_cast<std::uint64_t>(v);
        // Tests the value, not the digit count, so leading zeros are harmless. $FFFFFFFF passes
        // and becomes -1.
        if (value > 0xFFFFFFFFULL) {
            return 0;
        }
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Unsigned, so the wrap is defined: -$10 gives 0xFFFFFFF0, which is -16.
        bits = 0U - bits;
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::int32_t convert_argument(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    // Takes one sign only; in "+-5" the rest is "-5", which the decimal reader turns into 0.
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos < text.size() && text[pos] == '$') {
        const std::string_view digits = text.substr(pos + 1);
        return digits.empty() ? 0 : hex_number(digits, negative);
    }
    const std::string_view digits = text.substr(pos);
    return digits.empty() ? 0 : decimal_value(digits, negative);
}

ConversionSettings build_settings(int count, const char* const* args) {
    ConversionSettings settings;
    settings.input_path = count > 0 ? args[0] : "";
    settings.output_path = output_base_name(settings.input_path) + ".qmx";
    const auto number = [&](int i) { return i < count ? convert_argument(args[i]) : 0; };

    // The 16-bit settings keep the low 16 bits of their argument.
    const auto normal_size = static_cast<std::int16_t>(number(1));
    const std::int32_t eye_distance = number(2);
    const std::int32_t z_offset = number(3);
    const auto scale = static_cast<std::int16_t>(number(4));

    // Tested after the cut to 16 bits: 65536 has become 0 here and keeps the default, while 65537
    // counts as 1.
    if (normal_size != 0) {
        settings.normal_size = normal_size;
    }
    if (eye_distance != 0) {
        settings.eye_distance = eye_distance;
    }
    if (z_offset != 0) {
        settings.z_offset = z_offset;
    }
    if (scale != 0) {
        settings.scale = scale;
    }
    return settings;
}

std::string output_base_name(std::string_view file_name) {
    if (file_name.size() <= 3) {
        return std::string(file_name);
    }
    // "scene.asc" gives "scene"; a name of exactly four characters gives an empty one.
    return std::string(file_name.substr(0, file_name.size() - 4));
}

}  // namespace polyfold
