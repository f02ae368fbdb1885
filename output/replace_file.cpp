#include "output/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/interrupt.h"
#include "base/run_error.h"
#include "base/signals.h"
#include "base/write_all.h"

namespace polyfold {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kMaxTempStem = 240;  // keeps ".<stem>.XXXXXX" within NAME_MAX

void sink_flush(FileSink& sink) {
    poll_interrupt();  // Ctrl-C is noticed once per buffer of a long write
    // A write to a pipe may wait for its reader: a Ctrl-C meanwhile ends it.
    // After a partial write, the write of the rest reports why it stops.
    if (const int err = write_all(sink.fd, sink.buffer.data(), sink.used, poll_interrupt);
        err != 0) {
        throw_write_error(err, sink.what);
    }
    sink.used = 0;
}

// A file that cannot be created, synced or renamed into place because the
// file system is full (no block or no inode left, or the quota spent) is a
// full disk too, whichever step meets it.
[[noreturn]] void fail_create(int err, const std::string& target) {
    throw_write_error(err, "creating " + target);
}

void close_checked(int fd, const std::string& what) {
    // On Linux the descriptor is released even when close reports EINTR, so
    // it is not retried and not taken as a failure.
    if (::close(fd) != 0 && errno != EINTR) {
        throw_write_error(errno, what);
    }
}

// Writes the whole file through a descriptor already open on its target:
// the contents, then whatever is still buffered.
void write_through(int fd, const std::string& what,
                   const std::function<void(FileSink&)>& write_contents) {
    FileSink sink;
    sink.fd = fd;
    sink.what = what;
    sink.buffer.resize(kBufferSize);
    write_contents(sink);
    sink_flush(sink);
}

// A socket cannot be opened by name. When this process holds it (the name
// is its /dev/fd/N, as for `3<>socket` or a service's standard output),
// a copy of that descriptor is written; -1 when none is open on it.
int own_descriptor_on(const struct stat& socket) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        return -1;
    }
    int found = -1;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds) ||
            ::fstat(static_cast<int>(fd), &st) != 0) {
            continue;
        }
        if (S_ISSOCK(st.st_mode) && st.st_dev == socket.st_dev && st.st_ino == socket.st_ino) {
            found = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Opens the target of a write in place, `leads_to` being what its name
// leads to. The open does not wait: for a named pipe that nothing reads it
// would wait for a reader for ever, and that is reported instead, with a
// status of its own. Once open, the descriptor blocks again, so that a slow
// reader is waited for.
int open_in_place(const std::string& target, const struct stat& leads_to) {
    int fd = -1;
    while ((fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) <
               0 &&
           errno == EINTR) {
        poll_interrupt();
    }
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO && S_ISFIFO(leads_to.st_mode)) {
            throw RuntimeError{kStatusNoReader, "nothing reads the pipe " + target, true};
        }
        if (err == ENXIO && S_ISSOCK(leads_to.st_mode)) {
            fd = own_descriptor_on(leads_to);
            if (fd >= 0) {
                return fd;  // shared with its holder: its blocking mode is left alone
            }
        }
        fail_create(err, target);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw_os_error(err, "creating " + target);
    }
    return fd;
}

// A target that cannot be replaced by a rename is written in place, through
// its name as given: a device, a pipe or a socket, or a file that no path
// names any more, and a link to any of them. `leads_to` is what the name
// leads to.
void write_in_place(const std::string& target, const struct stat& leads_to,
                    const std::function<void(FileSink&)>& write_contents) {
    const int fd = open_in_place(target, leads_to);
    try {
        write_through(fd, "writing " + target, write_contents);
    } catch (...) {
        ::close(fd);
        throw;
    }
    close_checked(fd, "closing " + target);
}

mode_t current_umask() {
    // The only way to read the mask is to set it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The temporary file's name: a hidden name beside the target, so that the
// final rename stays within one file system. The target's name in it is cut
// as far as needed to keep within the limits of a name and of a path.
std::string temp_template(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string stem = slash == std::string::npos ? target : target.substr(slash + 1);
    constexpr std::size_t kLongestPath = PATH_MAX - 1;  // PATH_MAX counts the closing NUL
    std::size_t room = kMaxTempStem;
    if (dir.size() + kTemporaryNameExtra < kLongestPath) {
        room = std::min(room, kLongestPath - dir.size() - kTemporaryNameExtra);
    } else {
        room = 0;  // too long whatever the name: mkostemp reports it
    }
    if (stem.size() > room) {
        stem.resize(room);
    }
    return dir + "." + stem + ".XXXXXX";
}

// Writes a temporary file beside the target and renames it over the target
// only once it is complete, synced and closed; on any failure the temporary
// file is removed and an existing target is left as it was. A Ctrl-C during
// the write, noticed at the latest before the rename, leaves the target as
// it was too.
void write_replacing(const std::string& target, const struct stat* existing,
                     const std::function<void(FileSink&)>& write_contents) {
    std::string temp = temp_template(target);
    // A kill while writing leaves no partial file either: the file is known
    // to the terminating signals' handler from the moment it exists, so
    // signals wait while it is created and registered.
    int fd = -1;
    int create_error = 0;
    {
        const SignalBlock block;
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        create_error = errno;
        if (fd >= 0) {
            remove_on_termination(temp.c_str());
        }
    }
    if (fd < 0) {
        fail_create(create_error, target);
    }
    bool fd_open = true;
    try {
        // The new file keeps the owner and mode of the one it replaces. Only a
        // privileged user may give a file away; anyone else's refused chown
        // leaves the file their own, which is no failure.
        if (existing != nullptr &&
            (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())) {
            const int given = ::fchown(fd, existing->st_uid, existing->st_gid);
            static_cast<void>(given);  // refused: the file stays the user's own
        }
        const mode_t mode =
            existing != nullptr ? (existing->st_mode & 07777) : (0666 & ~current_umask());
        if (::fchmod(fd, mode) != 0) {
            throw_os_error(errno, "creating " + target);
        }
        write_through(fd, "writing " + target, write_contents);
        if (::fsync(fd) != 0 && errno != EINVAL) {
            throw_write_error(errno, "writing " + target);
        }
        fd_open = false;
        close_checked(fd, "closing " + target);
        poll_interrupt();  // the last moment at which Ctrl-C keeps the old file
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            fail_create(errno, target);
        }
    } catch (...) {
        if (fd_open) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        remove_on_termination(nullptr);
        throw;
    }
    remove_on_termination(nullptr);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The system's rule for links in sticky folders that anyone may write (such
// as /tmp): a link there is followed only when it belongs to the user or to
// the folder's owner, so that nobody can aim another user's writes at a file
// of theirs through a planted link. The rule is applied here too, whatever
// the system's own setting, because the write goes to the link's target by
// name and not through an open of the link.
void check_link_may_be_followed(const std::string& link, const struct stat& link_stat) {
    struct stat folder {};
    if (::stat(folder_of(link).c_str(), &folder) != 0) {
        throw_os_error(errno, "creating " + link);
    }
    const bool sticky_open_folder =
        (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (sticky_open_folder && link_stat.st_uid != ::geteuid() &&
        link_stat.st_uid != folder.st_uid) {
        throw_os_error(EACCES, "creating " + link);
    }
}

// The path a chain of symbolic links ends at, whether or not a file is
// there; `path` is a link whose lstat is `link_stat`.
std::string follow_links(std::string path, struct stat link_stat) {
    constexpr int kMostLinks = 40;  // the system's own limit for one lookup
    for (int hops = 0; S_ISLNK(link_stat.st_mode); ++hops) {
        if (hops == kMostLinks) {
            throw_os_error(ELOOP, "creating " + path);
        }
        check_link_may_be_followed(path, link_stat);
        std::string dest(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), dest.data(), dest.size());
        if (n < 0) {
            throw_os_error(errno, "creating " + path);
        }
        if (static_cast<std::size_t>(n) >= dest.size()) {
            throw_os_error(ENAMETOOLONG, "creating " + path);
        }
        dest.resize(static_cast<std::size_t>(n));
        path = dest.front() == '/' ? dest : folder_of(path) + "/" + dest;
        if (::lstat(path.c_str(), &link_stat) != 0) {
            if (errno != ENOENT) {
                throw_os_error(errno, "creating " + path);
            }
            break;  // a link to a file still to be made
        }
    }
    return path;
}

}  // namespace

void sink_put(FileSink& sink, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // The buffer must not be empty, or n would stay 0 and the loop never end; replace_file
        // sizes it before the callback runs.
        if (sink.used == sink.buffer.size()) {
            sink_flush(sink);
        }
        const std::size_t n = std::min(size, sink.buffer.size() - sink.used);
        std::memcpy(sink.buffer.data() + sink.used, data, n);
        sink.used += n;
        data += n;
        size -= n;
    }
}

ReplaceResult replace_file(const std::string& target, const std::string& protected_path,
                           const std::function<void(FileSink&)>& write_contents) {
    // The protected file (the scene a mesh is made from) is never replaced,
    // whether the target is that file by name, by a hard link or through a
    // symbolic link.
    struct stat protected_stat {};
    struct stat target_stat {};
    if (!protected_path.empty() && ::stat(protected_path.c_str(), &protected_stat) == 0 &&
        ::stat(target.c_str(), &target_stat) == 0 && protected_stat.st_dev == target_stat.st_dev &&
        protected_stat.st_ino == target_stat.st_ino) {
        return ReplaceResult::would_replace_input;
    }

    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            throw_os_error(errno, "creating " + target);
        }
        write_replacing(target, nullptr, write_contents);
        return ReplaceResult::written;
    }
    // A symbolic link stays as it is: the file it leads to is replaced the
    // same way as a file named directly, so that a failure never leaves it
    // part written.
    std::string file = target;
    if (S_ISLNK(existing.st_mode)) {
        file = follow_links(target, existing);
        if (::stat(target.c_str(), &existing) != 0) {
            if (errno != ENOENT) {
                throw_os_error(errno, "creating " + target);
            }
            write_replacing(file, nullptr, write_contents);  // a link to a file still to be made
            return ReplaceResult::written;
        }
        // The kernel's links to what a descriptor is open on (/dev/stdout,
        // /dev/fd/N) lead there whatever their text says, and it names that
        // only while it is a file with a path: "pipe:[N]", "socket:[N]" or
        // "/x/box.qmx (deleted)" name nothing, or another file. What the
        // link leads to is then written, in place.
        struct stat named {};
        if (::lstat(file.c_str(), &named) != 0 || named.st_dev != existing.st_dev ||
            named.st_ino != existing.st_ino) {
            write_in_place(target, existing, write_contents);
            return ReplaceResult::written;
        }
    }
    // A device, a pipe or a socket is written in place: it cannot be renamed
    // over.
    if (!S_ISREG(existing.st_mode)) {
        write_in_place(target, existing, write_contents);
        return ReplaceResult::written;
    }
    // A rename would replace a file the user may not write; refuse it as a
    // plain create would.
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        throw_os_error(errno, "creating " + target);
    }
    write_replacing(file, &existing, write_contents);
    return ReplaceResult::written;
}

}  // namespace polyfold
