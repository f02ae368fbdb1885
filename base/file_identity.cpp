/*
 * Fills a FileIdentity from a single fstat call, so that its fields belong together; identity_of
 * turns a failure of read_identity into a thrown error.
 */
#include "base/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/run_error.h"

namespace polyfold {

FileIdentity identity_of(int fd, const std::string& path) {
    FileIdentity id;
    if (!read_identity(fd, id)) {
        throw_os_error(errno, "checking " + path);
    }
    return id;
}

bool read_identity(int fd, FileIdentity& id) {
    struct stat st {};
    // A failure leaves id untouched.
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    id.kind = S_ISREG(st.st_mode)   ? FileKind::regular
              : S_ISDIR(st.st_mode) ? FileKind::directory
                                    : FileKind::other;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified_sec = st.st_mtim.tv_sec;
    // With whole seconds alone, two edits within one second could compare equal.
    id.modified_nsec = st.st_mtim.tv_nsec;
    id.changed_sec = st.st_ctim.tv_sec;
    id.changed_nsec = st.st_ctim.tv_nsec;
    return true;
}

}  // namespace polyfold
