/*
 * Compares the identity noted in the directory with the one stored at opening or one taken anew
 * from the descriptor.
 */
#include "asc/scene_identity.h"

namespace polyfold {

void note_scanned_file(const TextFile& file, ObjectDirectory& dir) {
    dir.scanned_file = file.opened;
}

bool opened_scanned_file(const TextFile& file, const ObjectDirectory& dir) {
    return !dir.scanned_file || file.opened == *dir.scanned_file;
}

bool is_scanned_file(const TextFile& file, const ObjectDirectory& dir) {
    return !dir.scanned_file || identity_of(file.fd, file.path) == *dir.scanned_file;
}

bool still_scanned_file(const TextFile& file, ObjectDirectory& dir) {
    if (!is_scanned_file(file, dir)) {
        dir.scanned_file_changed = true;
    }
    // The flag is not cleared here, so one mismatch keeps later answers false.
    return !dir.scanned_file_changed;
}

}  // namespace polyfold
