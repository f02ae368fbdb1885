// What tells a file apart from another one at the same path, and from an
// edited version of itself: its kind, device and inode, size, the time of
// its last modification and the time of its last change, as fstat gives
// them for an open descriptor. The change time is there because anyone may
// set the modification time back (touch -d) after an edit in place that
// kept the size; the change time moves with every edit and nobody can set
// it. It moves too when the file's mode, owner or links change (a chmod, a
// new hard link, on most file systems a rename): such a file counts as
// changed, which errs on the safe side.
#pragma once

#include <cstdint>
#include <string>

namespace polyfold {

enum class FileKind {
    regular,
    directory,
    other,  // a pipe, a socket, a device, a terminal
};

struct FileIdentity {
    FileKind kind = FileKind::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_sec = 0;
    std::int64_t modified_nsec = 0;
    std::int64_t changed_sec = 0;
    std::int64_t changed_nsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open on `fd`: of the descriptor itself, so that it
// is the file being read, whatever its path names by now. A failed fstat is
// a runtime error naming `path`.
FileIdentity identity_of(int fd, const std::string& path);

// The same without the error: false, with errno set, when fstat fails.
bool read_identity(int fd, FileIdentity& id);

}  // namespace polyfold
