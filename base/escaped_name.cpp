/*
 * Copies runs of plain bytes whole and breaks the run at each byte that needs an escape;
 * escaped_name does the same into a new string.
 */
#include "base/escaped_name.h"

namespace polyfold {

void append_escaped_name(std::string& out, std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain = 0;  // where the bytes that stand as they are begin
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            continue;
        }
        out.append(name.substr(plain, i - plain));
        // The next run starts behind the escaped byte; between two neighbouring escapes it is
        // empty and appends nothing.
        plain = i + 1;
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\\') {
            out += "\\\\";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    out.append(name.substr(plain));
}

std::string escaped_name(std::string_view name) {
    std::string out;
    append_escaped_name(out, name);
    return out;
}

}  // namespace polyfold
