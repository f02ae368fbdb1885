#include "asc/scene_identity.h"

namespace polyfold {

void note_scanned_file(const TextFile& file, ObjectDirectory& dir) {
    dir.scanned_file = identity_of(file.fd, file.path);
}

bool still_scanned_file(const TextFile& file, ObjectDirectory& dir) {
    if (dir.scanned_file && identity_of(file.fd, file.path) != *dir.scanned_file) {
        dir.scanned_file_changed = true;
    }
    return !dir.scanned_file_changed;
}

}  // namespace polyfold
