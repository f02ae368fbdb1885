#include "asc/text_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "asc/line_scan.h"
#include "base/interrupt.h"
#include "base/run_error.h"

namespace polyfold {

namespace {

constexpr std::size_t kPageSize = 4096;

}  // namespace

void PageFree::operator()(char* p) const {
    ::operator delete (p, std::align_val_t{kPageSize});
}

namespace {

// Forgets the buffer's contents.
void reset_buffer(TextFile& file, std::uint64_t offset) {
    file.pos = 0;
    file.end = 0;
    file.buffer_offset = offset;
    file.file_ended = false;
}

// Page-aligned room for a read of `bytes`; what the buffer held is dropped.
void make_room(TextFile& file, std::size_t bytes) {
    if (file.capacity >= bytes) {
        return;
    }
    const std::size_t rounded = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    file.buffer.reset();
    file.capacity = 0;
    file.buffer.reset(static_cast<char*>(::operator new (rounded, std::align_val_t{kPageSize})));
    file.capacity = rounded;
}

// Ctrl-C, looked at before every read: acted on here, or on a scanning
// thread only noticed, for the main thread to act on.
void check_interrupt(const TextFile& file) {
    if (!file.on_scanning_thread) {
        poll_interrupt();
    } else if (interrupt_requested()) {
        throw RuntimeError{kStatusInterrupted, "interrupted", false};
    }
}

// Replaces the buffer, all of it consumed, with the next bytes of the file.
// A read of no bytes marks the end of the file. Ctrl-C is noticed here, and a
// read cut short by a signal is retried once that has been looked at.
void refill(TextFile& file) {
    check_interrupt(file);
    make_room(file, file.read_size);
    ssize_t got = 0;
    for (;;) {
        got = file.seeked ? ::pread(file.fd, file.buffer.get(), file.read_size,
                                    static_cast<off_t>(file.buffer_offset + file.end))
                          : ::read(file.fd, file.buffer.get(), file.read_size);
        if (got >= 0) {
            break;
        }
        if (errno != EINTR) {
            throw_os_error(errno, "reading " + file.path);
        }
        check_interrupt(file);
    }
    file.buffer_offset += file.end;
    file.pos = 0;
    file.end = static_cast<std::size_t>(got);
    if (got == 0) {
        file.file_ended = true;
    }
    file.read_size = std::min(file.read_size * 2, file.read_limit);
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
    file.seeked = false;
    file.line.reserve(kMaxLineLength);
    file.read_limit = std::max<std::size_t>(file.read_limit, 1);
    file.read_size = file.read_limit;
    reset_buffer(file, 0);
    int fd = -1;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before
    // the caller could see that it is a pipe; O_NOCTTY keeps a terminal from
    // becoming the controlling one. Reads then block as usual. A slow open
    // cut short by a signal is retried once Ctrl-C has been looked at.
    while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0 &&
           errno == EINTR) {
        check_interrupt(file);
    }
    if (fd < 0) {
        return false;
    }
    const auto fail = [fd] {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    };
    if (!read_identity(fd, file.opened)) {
        return fail();
    }
    // O_NONBLOCK has no effect on a regular file; anything else blocks again.
    if (file.opened.kind != FileKind::regular) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            return fail();
        }
    }
    file.fd = fd;
    return true;
}

void reopen_text_file(TextFile& file, const std::string& path) {
    if (!open_text_file(file, path)) {
        throw_os_error(errno, "opening " + path);
    }
}

void share_text_file(TextFile& reader, const TextFile& file, std::uint64_t offset) {
    reader.fd = file.fd;
    reader.path = file.path;
    reader.read_limit = std::min(file.read_limit, kSharedReadSize);
    reader.line.reserve(kMaxLineLength);
    seek_text_file(reader, offset);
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
    for (;;) {
        const char* const start = file.buffer.get() + file.pos;
        const std::size_t stop = file.pos + line_scan::find_line_stop(start, file.end - file.pos);
        const std::string_view piece(start, stop - file.pos);
        if (stop == file.end) {
            if (!gathered) {
                file.line.clear();
                gathered = true;
            }
            keep(file, piece);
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

LineStops stops_for_mark(std::string_view mark, bool any_case, std::size_t letter) {
    LineStops stops;
    stops.first = mark[letter];
    stops.second = stops.first;
    if (any_case) {
        const char c = stops.first;
        if (c >= 'a' && c <= 'z') {
            stops.second = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            stops.second = static_cast<char>(c - 'A' + 'a');
        }
    }
    stops.within = mark.size() > kMaxLineLength ? 0 : kMaxLineLength - mark.size() + letter + 1;
    return stops;
}

std::uint64_t skip_lines_without(TextFile& file, const LineStops& stops, std::uint64_t limit) {
    line_scan::State state;
    state.line_start = next_line_offset(file);
    for (;;) {
        if (file.buffer_offset + file.pos >= limit) {
            return state.line_ends;  // the limit is a line start: every line passed is whole
        }
        if (file.pos == file.end) {
            if (file.file_ended) {
                break;
            }
            refill(file);
            if (file.pos == file.end) {
                break;
            }
        }
        const std::uint64_t offset = file.buffer_offset + file.pos;
        const std::size_t until = limit - file.buffer_offset < file.end
                                      ? static_cast<std::size_t>(limit - file.buffer_offset)
                                      : file.end;
        const std::size_t at =
            file.pos + line_scan::scan_lines(file.buffer.get() + file.pos, until - file.pos, offset,
                                             stops, state);
        if (at < until) {
            if (state.line_start >= file.buffer_offset) {
                file.pos = static_cast<std::size_t>(state.line_start - file.buffer_offset);
                return state.line_ends;
            }
            // A line that began in an earlier read is longer than `within`
            // by now (see below), so only a Ctrl-Z stops in it; it ends the
            // text, and the part of the line in front of it counts as a line.
            file.pos = at;
            return state.line_ends + 1;
        }
        file.pos = until;
        if (until < file.end) {
            continue;  // at the limit
        }
        // A line that the refill would split and that may still hold a stop
        // byte is left to the caller, who reads it whole across the refill.
        const std::uint64_t buffer_end = file.buffer_offset + file.end;
        if (state.line_start >= file.buffer_offset && state.line_start < buffer_end &&
            buffer_end - state.line_start < stops.within) {
            file.pos = static_cast<std::size_t>(state.line_start - file.buffer_offset);
            return state.line_ends;
        }
    }
    // The end of the file: a last line without a line end counts too.
    const bool unfinished = state.line_start < file.buffer_offset + file.end;
    return state.line_ends + (unfinished ? 1 : 0);
}

CloseOnUnwind::~CloseOnUnwind() {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
}

std::uint64_t next_line_offset(const TextFile& file) {
    return file.buffer_offset + file.pos;
}

void seek_text_file(TextFile& file, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        throw_os_error(EINVAL, "seeking in " + file.path);
    }
    // The reads from here on name their offset, which saves the lseek.
    reset_buffer(file, offset);
    file.seeked = true;
    file.read_size = std::min(kSeekReadSize, file.read_limit);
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

}  // namespace polyfold
