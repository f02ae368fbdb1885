/*
 * Searches a line for a mark from the left, folding only ASCII letters.
 */
#include "asc/header_lines.h"

namespace polyfold {

std::size_t find_in_any_case(std::string_view line, std::string_view mark) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    // Written as a sum because line.size() - mark.size() would wrap for short lines.
    for (std::size_t at = 0; at + mark.size() <= line.size(); ++at) {
        std::size_t k = 0;
        while (k < mark.size() && lower(line[at + k]) == lower(mark[k])) {
            ++k;
        }
        if (k == mark.size()) {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace polyfold
