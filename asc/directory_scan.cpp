#include "asc/directory_scan.h"

#include <cstdint>
#include <string_view>

#include "asc/header_scan.h"
#include "asc/scene_identity.h"
#include "base/processors.h"

namespace polyfold {

namespace {

// The threads for the pass: as asked, or as the file's size and the
// processors make worthwhile. Only a regular file is cut into chunks.
int threads_for(const ObjectDirectory& dir, int threads) {
    // Tested before the number asked for, so a request for several threads still gives 1 here.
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

bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient, int threads,
                    LenientFinding* lenient_reading) {
    CloseOnUnwind guard{file};
    note_scanned_file(file, dir);
    bool seen = false;
    const FoundHeaderFn take = [&](const FoundHeader& found) {
        seen = true;
        // An object named as the entry made last is joined into it (an empty
        // name ahead of every entry into none).
        const std::string_view last_name =
            dir.last != nullptr ? std::string_view(dir.last->Name) : std::string_view();
        if (found.name == last_name) {
            note_joined_object(dir, JoinedObject{
                                        .entry = dir.last,
                                        .line = found.line,
                                        .line_offset = found.offset,
                                        .declared_vertices = found.counts.vertices,
                                        .declared_faces = found.counts.faces,
                                    });
            return;
        }
        ObjectEntry& entry = append_entry(dir, found.name, found.line, found.offset);
        set_declared_counts(entry, found.counts.vertices, found.counts.faces);
        note_own_object(dir, entry);
    };
    const int chunks = threads_for(dir, threads);
    const LenientFinding finding = chunks > 1 ? scan_headers_in_chunks(file, lenient, chunks, take)
                                              : scan_headers(file, lenient, take);
    if (lenient_reading != nullptr) {
        *lenient_reading = finding;
    }
    still_scanned_file(file, dir);
    close_text_file(file);
    return seen;
}

}  // namespace polyfold
