// A file system for the tests that ignores case as vfat, exFAT, an SMB share
// or a casefolded ext4 folder do: it shows the folder BACKING at MOUNTPOINT,
// and a name finds the entry of BACKING that equals it once ASCII letters
// are folded, so that "scene-box.qmx" opens, and a rename onto it replaces,
// an existing "scene-Box.qmx". New entries keep the case they are given.
//
//   casefold_fs BACKING MOUNTPOINT
//
// It stays in the foreground, single-threaded, until it gets SIGTERM or its
// file system is unmounted; it then unmounts and exits.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace {

std::string backing_root;

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

// The entry of `folder` that `name` finds: itself when it exists, else the
// first whose folded name is equal, else `name` as given (for a new entry).
std::string entry_for(const std::string& folder, const std::string& name) {
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) == 0) {
        return name;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return name;
    }
    const std::string wanted = folded(name);
    std::string found = name;
    while (const dirent* e = ::readdir(dir)) {
        if (folded(e->d_name) == wanted) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The path in BACKING for a path of the mounted file system.
std::string backing(const char* path) {
    std::string result = backing_root;
    const std::string_view rest(path);
    std::size_t pos = 0;
    while (pos < rest.size()) {
        const std::size_t slash = rest.find('/', pos);
        const std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        if (end > pos) {
            result += "/" + entry_for(result, std::string(rest.substr(pos, end - pos)));
        }
        pos = end + 1;
    }
    return result;
}

int status(int result) {
    return result < 0 ? -errno : 0;
}

void* on_init(fuse_conn_info*, fuse_config* config) {
    // Every lookup asks again: a name is found by its folded form, which the
    // kernel's caches of names and attributes know nothing of.
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    return nullptr;
}

int on_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr) {
        return status(::fstat(static_cast<int>(fi->fh), st));
    }
    return status(::lstat(backing(path).c_str(), st));
}

int on_access(const char* path, int mask) {
    return status(::access(backing(path).c_str(), mask));
}

int on_readlink(const char* path, char* buf, std::size_t size) {
    const ssize_t n = ::readlink(backing(path).c_str(), buf, size - 1);
    if (n < 0) {
        return -errno;
    }
    buf[n] = '\0';
    return 0;
}

int on_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    DIR* dir = ::opendir(backing(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    ::closedir(dir);
    return 0;
}

int on_mkdir(const char* path, mode_t mode) {
    return status(::mkdir(backing(path).c_str(), mode));
}

int on_unlink(const char* path) {
    return status(::unlink(backing(path).c_str()));
}

int on_rmdir(const char* path) {
    return status(::rmdir(backing(path).c_str()));
}

int on_symlink(const char* target, const char* link) {
    return status(::symlink(target, backing(link).c_str()));
}

int on_rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) {
        return -EINVAL;
    }
    return status(::rename(backing(from).c_str(), backing(to).c_str()));
}

int on_link(const char* from, const char* to) {
    return status(::link(backing(from).c_str(), backing(to).c_str()));
}

int on_chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi != nullptr) {
        return status(::fchmod(static_cast<int>(fi->fh), mode));
    }
    return status(::chmod(backing(path).c_str(), mode));
}

int on_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    if (fi != nullptr) {
        return status(::fchown(static_cast<int>(fi->fh), uid, gid));
    }
    return status(::lchown(backing(path).c_str(), uid, gid));
}

int on_truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) {
        return status(::ftruncate(static_cast<int>(fi->fh), size));
    }
    return status(::truncate(backing(path).c_str(), size));
}

int on_utimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
    if (fi != nullptr) {
        return status(::futimens(static_cast<int>(fi->fh), times));
    }
    return status(::utimensat(AT_FDCWD, backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int on_create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::open(backing(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int on_open(const char* path, fuse_file_info* fi) {
    const int fd = ::open(backing(path).c_str(), fi->flags);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int on_read(const char*, char* buf, std::size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int on_write(const char*, const char* buf, std::size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int on_statfs(const char*, struct statvfs* st) {
    return status(::statvfs(backing_root.c_str(), st));
}

int on_release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int on_fsync(const char*, int data_only, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    return status(data_only != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: casefold_fs BACKING MOUNTPOINT\n");
        return 2;
    }
    backing_root = argv[1];
    fuse_operations ops{};
    ops.init = on_init;
    ops.getattr = on_getattr;
    ops.access = on_access;
    ops.readlink = on_readlink;
    ops.readdir = on_readdir;
    ops.mkdir = on_mkdir;
    ops.unlink = on_unlink;
    ops.rmdir = on_rmdir;
    ops.symlink = on_symlink;
    ops.rename = on_rename;
    ops.link = on_link;
    ops.chmod = on_chmod;
    ops.chown = on_chown;
    ops.truncate = on_truncate;
    ops.utimens = on_utimens;
    ops.create = on_create;
    ops.open = on_open;
    ops.read = on_read;
    ops.write = on_write;
    ops.statfs = on_statfs;
    ops.release = on_release;
    ops.fsync = on_fsync;
    char program[] = "casefold_fs";
    char foreground[] = "-f";
    char single[] = "-s";
    char* fuse_args[] = {program, foreground, single, argv[2], nullptr};
    return fuse_main(4, fuse_args, &ops, nullptr);
}
