#include "asc/directory_scan.h"

#include <cstdint>
#include <string_view>

namespace polyfold {

namespace {

constexpr std::string_view kHeaderMark = "Named object: ";
constexpr std::string_view kTriMeshMark = "Tri-mesh";

// The name of a header line whose "Named object: " starts at `at` (0-based):
// from the character behind the opening double quote up to the next double
// quote, or to the end of the line when none follows.
std::string_view header_name(std::string_view header, std::size_t at) {
    const std::size_t start = at + kHeaderMark.size() + 1;
    if (start >= header.size()) {
        return {};
    }
    const std::string_view rest = header.substr(start);
    return rest.substr(0, rest.find('"'));
}

// Moves `pos` behind the first colon at or behind it and the blanks that
// follow; false, with pos at the end, when there is none.
bool move_behind_colon(std::string_view line, std::size_t& pos) {
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        pos = line.size();
        return false;
    }
    pos = colon + 1;
    skip_blanks(line, pos);
    return true;
}

// The count behind the first colon at or behind `pos`, 0 when there is none;
// `pos` moves behind its digits.
std::uint16_t count_behind_colon(std::string_view line, std::size_t& pos) {
    if (!move_behind_colon(line, pos)) {
        return 0;
    }
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(digit_run(line, pos)));
}

// The same count as a whole number, in 64 bits.
std::uint64_t whole_count_behind_colon(std::string_view line, std::size_t& pos) {
    if (!move_behind_colon(line, pos)) {
        return 0;
    }
    std::uint64_t value = 0;
    bool too_long = false;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        const auto digit = static_cast<std::uint64_t>(line[pos] - '0');
        too_long = too_long || value > (UINT64_MAX - digit) / 10;
        value = value * 10 + digit;
    }
    return too_long ? 0 : value;
}

}  // namespace

bool scan_directory(TextFile& file, ObjectDirectory& dir) {
    CloseOnUnwind guard{file};
    // Line numbers are 32-bit signed; counted unsigned so that a file of 2^31
    // lines wraps rather than being undefined.
    std::uint32_t line_counter = 0;
    std::string remembered;
    std::string name;
    remembered.reserve(kMaxLineLength);
    name.reserve(kMaxLineLength);
    bool seen = false;

    while (!end_of_text(file)) {
        ++line_counter;
        const std::string_view header = read_text_line(file);
        const std::size_t at = header.find(kHeaderMark);
        if (at == std::string_view::npos) {
            continue;
        }
        // The header's view ends with the next read, so its name is kept now.
        name.assign(header_name(header, at));

        const std::uint64_t offset = next_line_offset(file);
        const std::string_view second = read_text_line(file);  // no end-of-file test
        ++line_counter;
        if (second.find(kTriMeshMark) == std::string_view::npos) {
            continue;
        }
        seen = true;
        if (name != remembered) {
            append_entry(dir, name, static_cast<std::int32_t>(line_counter), offset);
            remembered = name;
        }
    }
    close_text_file(file);
    return seen;
}

void read_declared_counts(const std::string& file_name, ObjectDirectory& dir) {
    TextFile file;
    for (ObjectEntry* entry = dir.first; entry != nullptr; entry = entry->next) {
        reopen_text_file(file, file_name);
        CloseOnUnwind guard{file};
        seek_text_file(file, entry->line_offset);
        const std::string_view line = read_text_line(file);

        std::size_t pos = 0;
        entry->VertexCount = count_behind_colon(line, pos);
        entry->FaceCount = count_behind_colon(line, pos);
        close_text_file(file);
    }
}

std::vector<WholeCounts> read_whole_counts(const std::string& file_name,
                                           const ObjectDirectory& dir) {
    std::vector<WholeCounts> counts;
    TextFile file;
    reopen_text_file(file, file_name);
    CloseOnUnwind guard{file};
    for (const ObjectEntry* entry = dir.first; entry != nullptr; entry = entry->next) {
        seek_text_file(file, entry->line_offset);
        const std::string_view line = read_text_line(file);
        std::size_t pos = 0;
        WholeCounts whole;
        whole.vertices = whole_count_behind_colon(line, pos);
        whole.faces = whole_count_behind_colon(line, pos);
        counts.push_back(whole);
    }
    close_text_file(file);
    return counts;
}

}  // namespace polyfold
