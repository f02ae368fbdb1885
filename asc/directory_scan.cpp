#include "asc/directory_scan.h"

#include <cstdint>
#include <string_view>

#include "asc/header_scan.h"
#include "asc/line_fields.h"
#include "asc/scene_identity.h"
#include "base/processors.h"

namespace polyfold {

namespace {

// The count behind the first colon at or behind `pos`, whole, 0 when there
// is none; `pos` moves behind its digits.
std::int32_t count_behind_colon(std::string_view line, std::size_t& pos) {
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) {
        pos = line.size();
        return false;
    }
    pos = colon + 1;
    skip_blanks(line, pos);
    return digit_run(line, pos);
}

// The low 16 bits of a count (a digit run is never negative).
std::uint16_t low_16_bits(std::int32_t count) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
}

// The threads for the pass: as asked, or as the file's size and the
// processors make worthwhile. Only a regular file is cut into chunks.
int threads_for(const ObjectDirectory& dir, int threads) {
    if (!dir.scanned_file || dir.scanned_file->kind != FileKind::regular) {
        return 1;
    }
    if (threads > 0) {
        return threads;
    }
    return scan_threads_for(static_cast<std::uint64_t>(dir.scanned_file->size),
                            usable_processors());
}

}  // namespace

bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient, int threads) {
    CloseOnUnwind guard{file};
    note_scanned_file(file, dir);
    std::string remembered;
    remembered.reserve(kMaxLineLength);
    bool seen = false;
    const FoundHeaderFn take = [&](const FoundHeader& found) {
        seen = true;
        if (found.name != remembered) {
            append_entry(dir, found.name, static_cast<std::int32_t>(found.line), found.offset);
            remembered = found.name;
        }
    };
    const int chunks = threads_for(dir, threads);
    if (chunks > 1) {
        scan_headers_in_chunks(file, lenient, chunks, take);
    } else {
        scan_headers(file, lenient, take);
    }
    still_scanned_file(file, dir);
    close_text_file(file);
    return seen;
}

LenientFinding find_lenient_objects(const std::string& file_name) {
    LenientFinding finding;
    TextFile file;
    reopen_text_file(file, file_name);
    CloseOnUnwind guard{file};
    scan_headers(file, true, [&finding](const FoundHeader& found) {
        ++finding.objects;
        finding.apart = finding.apart || found.apart;
        if (finding.spelled_otherwise.empty()) {
            finding.spelled_otherwise = found.spelled_otherwise;
        }
    });
    close_text_file(file);
    return finding;
}

void read_declared_counts(const std::string& file_name, ObjectDirectory& dir) {
    TextFile file;
    for (ObjectEntry* entry = dir.first; entry != nullptr; entry = entry->next) {
        reopen_text_file(file, file_name);
        CloseOnUnwind guard{file};
        if (!opened_scanned_file(file, dir) || dir.scanned_file_changed) {
            dir.scanned_file_changed = true;
            return;
        }
        seek_text_file(file, entry->line_offset);
        const std::string_view line = read_text_line(file);
        if (!still_scanned_file(file, dir)) {
            return;
        }

        std::size_t pos = 0;
        entry->declared_vertices = count_behind_colon(line, pos);
        entry->declared_faces = count_behind_colon(line, pos);
        entry->VertexCount = low_16_bits(entry->declared_vertices);
        entry->FaceCount = low_16_bits(entry->declared_faces);
        close_text_file(file);
    }
}

}  // namespace polyfold
