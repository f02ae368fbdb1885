#include "driver/input_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/file_identity.h"

namespace polyfold {

InputOpen open_scene_file(TextFile& file, const std::string& path) {
    if (!open_text_file(file, path)) {
        // A socket is there but cannot be opened (ENXIO): it is no regular
        // file, rather than a missing one.
        struct stat st {};
        if (errno == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
            !S_ISDIR(st.st_mode)) {
            return InputOpen::not_regular;
        }
        return InputOpen::not_found;
    }
    return identity_of(file.fd, file.path).kind == FileKind::other ? InputOpen::not_regular
                                                                   : InputOpen::opened;
}

std::string not_regular_message(const std::string& shown_name) {
    return "ERROR: File " + shown_name + " must be a regular file: it is read more than once!";
}

}  // namespace polyfold
