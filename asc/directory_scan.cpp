#include "asc/directory_scan.h"

#include <cstdint>
#include <new>
#include <string_view>

#include "asc/header_scan.h"
#include "asc/scene_identity.h"
#include "base/processors.h"
#include "base/run_error.h"

namespace polyfold {

namespace {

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

// Notes an object in the directory's list; the list is not one of the
// records the read-out counts, but a refusal of its memory ends the run as
// theirs does.
void note_object(ObjectDirectory& dir, const FoundHeader& found, ObjectEntry* entry, bool joined) {
    try {
        dir.objects.push_back(SceneObject{
            .name = std::string(found.name),
            .line = found.line,
            .line_offset = found.offset,
            .declared_vertices = found.counts.vertices,
            .declared_faces = found.counts.faces,
            .VertexCount = low_16_bits(found.counts.vertices),
            .FaceCount = low_16_bits(found.counts.faces),
            .entry = entry,
            .joined = joined,
        });
    } catch (const std::bad_alloc&) {
        throw_out_of_memory();
    }
}

}  // namespace

bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient, int threads,
                    LenientFinding* lenient_reading) {
    CloseOnUnwind guard{file};
    note_scanned_file(file, dir);
    std::string remembered;
    remembered.reserve(kMaxLineLength);
    bool seen = false;
    const FoundHeaderFn take = [&](const FoundHeader& found) {
        seen = true;
        if (found.name == remembered) {
            note_object(dir, found, dir.last, true);
            return;
        }
        // The entry's line number keeps 32 bits, as it always has; the
        // list of objects holds it whole.
        ObjectEntry& entry =
            append_entry(dir, found.name, static_cast<std::int32_t>(found.line), found.offset);
        entry.declared_vertices = found.counts.vertices;
        entry.declared_faces = found.counts.faces;
        entry.VertexCount = low_16_bits(found.counts.vertices);
        entry.FaceCount = low_16_bits(found.counts.faces);
        remembered = found.name;
        note_object(dir, found, &entry, false);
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
