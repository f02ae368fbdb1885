#include "asc/text_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define POLYFOLD_X86 1
#endif

#include "base/interrupt.h"
#include "base/run_error.h"

namespace polyfold {

namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kPageSize = 4096;

}  // namespace

void PageFree::operator()(char* p) const {
    ::operator delete (p, std::align_val_t{kPageSize});
}

namespace line_scan {

namespace {

std::size_t find_line_stop_portable(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n' || c == kCtrlZ) {
            return i;
        }
    }
    return size;
}

#ifdef POLYFOLD_X86

std::size_t find_line_stop_sse2(const char* data, std::size_t size) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8(kCtrlZ);
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, eof));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            return i + static_cast<unsigned>(__builtin_ctz(mask));
        }
    }
    return i + find_line_stop_portable(data + i, size - i);
}

[[gnu::target("avx2")]] std::size_t find_line_stop_avx2(const char* data, std::size_t size) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i eof = _mm256_set1_epi8(kCtrlZ);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i hit =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                            _mm256_cmpeq_epi8(v, eof));
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        if (mask != 0) {
            return i + static_cast<unsigned>(__builtin_ctz(mask));
        }
    }
    return i + find_line_stop_sse2(data + i, size - i);
}

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif  // POLYFOLD_X86

Implementation choose() {
#ifdef POLYFOLD_X86
    if (has_avx2()) {
        return {"avx2", find_line_stop_avx2};
    }
    return {"sse2", find_line_stop_sse2};
#else
    return {"portable", find_line_stop_portable};
#endif
}

}  // namespace

const Implementation& chosen_implementation() {
    static const Implementation chosen = choose();
    return chosen;
}

std::size_t find_line_stop(const char* data, std::size_t size) {
    return chosen_implementation().find_line_stop(data, size);
}

std::vector<Implementation> implementations() {
    std::vector<Implementation> all{{"portable", find_line_stop_portable}};
#ifdef POLYFOLD_X86
    all.push_back({"sse2", find_line_stop_sse2});
    if (has_avx2()) {
        all.push_back({"avx2", find_line_stop_avx2});
    }
#endif
    return all;
}

}  // namespace line_scan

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

// Replaces the buffer, all of it consumed, with the next bytes of the file.
// A read of no bytes marks the end of the file. Ctrl-C is noticed here, and a
// read cut short by a signal is retried once that has been looked at.
void refill(TextFile& file) {
    poll_interrupt();
    make_room(file, file.read_size);
    ssize_t got = 0;
    for (;;) {
        got = ::read(file.fd, file.buffer.get(), file.read_size);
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
