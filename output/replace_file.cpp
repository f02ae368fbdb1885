/*
 * Buffers a caller's bytes into a temporary file and renames it over the target as the last step,
 * so a failure before the rename leaves the target as it was. replace_file owns the descriptor and
 * the temporary name, the callback fills the buffer through sink_put, and write_all drains it.
 * Errors inside the try block reach one handler that cleans up and rethrows.
 */
#include "output/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/interrupt.h"
#include "base/run_error.h"
#include "base/signals.h"

namespace polyfold {

struct FileSink {
    int fd = -1;
    std::vector<std::uint8_t> buffer;
    std::size_t used = 0;
    std::string what;  // "writing <file>", for the runtime error report
};

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

[[noreturn]] void fail_write(int err, const std::string& what) {
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
        throw RuntimeError{kStatusShortWrite, "disk full (" + what + ")", true};
    }
    throw_os_error(err, what);
}

// write may take only part of the data: if 40000 of 65536 bytes go out, the loop comes back for
// the other 25536.
void write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& what) {
    poll_interrupt();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                poll_interrupt();
                continue;
            }
            fail_write(errno, what);
        }
        if (n == 0) {
            throw RuntimeError{kStatusShortWrite, "short write (" + what + ")", true};
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void sink_flush(FileSink& sink) {
    write_all(sink.fd, sink.buffer.data(), sink.used, sink.what);
    sink.used = 0;
}

// Comparing device and inode also catches links and other spellings of the path. A target that
// does not exist yet makes stat fail and counts as different.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string temp_template(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string stem = slash == std::string::npos ? target : target.substr(slash + 1);
    // The cut leaves room for the leading dot and the seven-character suffix: at most 208 bytes,
    // below the usual limit of 255 for a file name.
    stem.resize(std::min<std::size_t>(stem.size(), 200));
    return dir + "." + stem + ".XXXXXX";
}

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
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
    if (!protected_path.empty() && same_file(target, protected_path)) {
        return ReplaceResult::would_replace_input;
    }
    std::string temp = temp_template(target);
    int fd = -1;
    int create_error = 0;
    {
        const SignalBlock block;
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        // Saved here because leaving the block may change errno.
        create_error = errno;
        if (fd >= 0) {
            remove_on_termination(temp.c_str());
        }
    }
    if (fd < 0) {
        throw_os_error(create_error, "creating " + target);
    }
    bool fd_open = true;
    try {
        // mkostemp creates the file for its owner alone; this gives it ordinary permissions, such
        // as 0644 under a umask of 022.
        if (::fchmod(fd, 0666 & ~current_umask()) != 0) {
            throw_os_error(errno, "creating " + target);
        }
        FileSink sink;
        sink.fd = fd;
        sink.what = "writing " + target;
        sink.buffer.resize(kBufferSize);
        write_contents(sink);
        sink_flush(sink);
        if (::fsync(fd) != 0 && errno != EINVAL) {
            fail_write(errno, sink.what);
        }
        // Cleared before close, so that the handler does not close the descriptor a second time
        // when close fails.
        fd_open = false;
        if (::close(fd) != 0 && errno != EINTR) {
            fail_write(errno, "closing " + target);
        }
        // Last chance to stop with the old target intact.
        poll_interrupt();
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            throw_os_error(errno, "creating " + target);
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
    return ReplaceResult::written;
}

}  // namespace polyfold
