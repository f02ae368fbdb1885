/*
 * Recognises a file by the device and inode that stat finds behind a path, so two names that lead
 * to one file share an entry.
 */
#include "output/written_files.h"

#include <sys/stat.h>

namespace polyfold {

std::optional<std::string> written_before(const WrittenFiles& written, const std::string& path) {
    struct stat st {};
    if (written.objects.empty() || ::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    const auto found = written.objects.find({st.st_dev, st.st_ino});
    if (found == written.objects.end()) {
        return std::nullopt;
    }
    return found->second;
}

void note_written(WrittenFiles& written, const std::string& path, const std::string& object) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISCHR(st.st_mode)) {
        return;
    }
    // A later note for the same file replaces the object's name instead of being ignored.
    written.objects.insert_or_assign({st.st_dev, st.st_ino}, object);
}

}  // namespace polyfold
