#include "asc/text_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/interrupt.h"
#include "base/run_error.h"

namespace polyfold {

namespace {

constexpr char kCtrlZ = 26;

// Forgets the buffer and its cached search positions.
void reset_buffer(TextFile& file, std::uint64_t offset) {
    file.pos = 0;
    file.end = 0;
    file.buffer_offset = offset;
    file.file_ended = false;
    file.next_cr = kNotSearched;
    file.next_lf = kNotSearched;
    file.next_eof = kNotSearched;
}

// Replaces the buffer, all of it consumed, with the next bytes of the file.
// A read of no bytes marks the end of the file. Ctrl-C is noticed here, and a
// read cut short by a signal is retried once that has been looked at.
void refill(TextFile& file) {
    poll_interrupt();
    if (file.buffer.size() < file.read_size) {
        file.buffer.resize(file.read_size);
    }
    ssize_t got = 0;
    for (;;) {
        got = ::read(file.fd, file.buffer.data(), file.read_size);
        if (got >= 0) {
            break;
        }
        if (errno != EINTR) {
            throw_os_error(errno, "reading " + file.path);
        }
        poll_interrupt();
    }
    file.buffer_offset += file.end;
    file.pos = 0;
    file.end = static_cast<std::size_t>(got);
    file.next_cr = kNotSearched;
    file.next_lf = kNotSearched;
    file.next_eof = kNotSearched;
    if (got == 0) {
        file.file_ended = true;
    }
    file.read_size = std::min(file.read_size * 2, kReadSize);
}

// The first occurrence of `c` at or behind pos, or end; `cached` keeps the
// last answer, which stays right while it does not lie in front of pos.
std::size_t next_of(TextFile& file, std::size_t& cached, char c) {
    if (cached == kNotSearched || cached < file.pos) {
        const char* start = file.buffer.data() + file.pos;
        const void* hit = std::memchr(start, c, file.end - file.pos);
        cached = hit == nullptr
                     ? file.end
                     : static_cast<std::size_t>(static_cast<const char*>(hit) - file.buffer.data());
    }
    return cached;
}

// Position of the next CR, LF or Ctrl-Z in the buffer, or end.
std::size_t next_stop(TextFile& file) {
    const std::size_t cr = next_of(file, file.next_cr, '\r');
    const std::size_t lf = next_of(file, file.next_lf, '\n');
    const std::size_t eof = next_of(file, file.next_eof, kCtrlZ);
    return std::min({cr, lf, eof});
}

// Appends what still fits of `piece` to the line kept across buffers.
void keep(TextFile& file, std::string_view piece) {
    const std::size_t room = kMaxLineLength - file.line.size();
    file.line.append(piece.substr(0, std::min(room, piece.size())));
}

}  // namespace

bool open_text_file(TextFile& file, const std::string& path) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    file.path = path;
    file.line.reserve(kMaxLineLength);
    file.read_size = kReadSize;
    reset_buffer(file, 0);
    int fd = -1;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before
    // the caller could see that it is a pipe; O_NOCTTY keeps a terminal from
    // becoming the controlling one. Reads then block as usual. A slow open
    // cut short by a signal is retried once Ctrl-C has been looked at.
    while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0 &&
           errno == EINTR) {
        poll_interrupt();
    }
    if (fd < 0) {
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    file.fd = fd;
    return true;
}

void reopen_text_file(TextFile& file, const std::string& path) {
    if (!open_text_file(file, path)) {
        throw_os_error(errno, "opening " + path);
    }
}

bool end_of_text(TextFile& file) {
    if (file.pos == file.end) {
        if (file.file_ended) {
            return true;
        }
        refill(file);
        if (file.pos == file.end) {
            return true;
        }
    }
    return file.buffer[file.pos] == kCtrlZ;
}

std::string_view read_text_line(TextFile& file) {
    if (end_of_text(file)) {
        return {};
    }
    // The line is a view into the buffer unless it reaches past the buffer's
    // end; then its first 255 characters are gathered in file.line.
    bool gathered = false;
    file.line.clear();
    for (;;) {
        const std::size_t stop = next_stop(file);
        const std::string_view piece(file.buffer.data() + file.pos, stop - file.pos);
        if (stop == file.end) {
            keep(file, piece);
            gathered = true;
            file.pos = file.end;
            if (file.file_ended) {
                return file.line;
            }
            refill(file);
            if (file.pos == file.end) {
                return file.line;
            }
            continue;
        }
        std::string_view result;
        if (gathered) {
            keep(file, piece);
            result = file.line;
        } else {
            result = piece.substr(0, std::min(kMaxLineLength, piece.size()));
        }
        const char c = file.buffer[stop];
        if (c == kCtrlZ) {
            file.pos = stop;  // never consumed: it ends the text
            return result;
        }
        file.pos = stop + 1;
        if (c == '\r') {
            // A CR that ends the buffer may have its LF in the next one; the
            // refill replaces the buffer, so the line is kept first.
            if (file.pos == file.end && !file.file_ended) {
                if (!gathered) {
                    file.line.assign(result);
                    result = file.line;
                }
                refill(file);
            }
            if (file.pos < file.end && file.buffer[file.pos] == '\n') {
                ++file.pos;
            }
        }
        return result;
    }
}

CloseOnUnwind::~CloseOnUnwind() {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
}

void skip_blanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        ++pos;
    }
}

std::uint64_t next_line_offset(const TextFile& file) {
    return file.buffer_offset + file.pos;
}

void seek_text_file(TextFile& file, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        throw_os_error(EINVAL, "seeking in " + file.path);
    }
    if (::lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw_os_error(errno, "seeking in " + file.path);
    }
    reset_buffer(file, offset);
    file.read_size = kSeekReadSize;
}

void close_text_file(TextFile& file) {
    const int fd = file.fd;
    file.fd = -1;
    reset_buffer(file, 0);
    // On Linux the descriptor is released even when close reports EINTR, so
    // that is no failure and must not be retried.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        throw_os_error(errno, "closing " + file.path);
    }
}

std::int32_t digit_run(std::string_view line, std::size_t& pos) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    bool too_large = false;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        if (!too_large) {
            value = value * 10 + (line[pos] - '0');
            too_large = value > kMax;
        }
        ++pos;
    }
    return too_large ? 0 : static_cast<std::int32_t>(value);
}

}  // namespace polyfold
