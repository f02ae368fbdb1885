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

std::size_t scan_lines_portable(const char* data, std::size_t size, std::uint64_t offset,
                                const LineStops& stops, State& state) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r') {
            ++state.line_ends;
            state.line_start = offset + i + 1;
            state.after_cr = true;
            continue;
        }
        if (c == '\n') {
            if (!state.after_cr) {
                ++state.line_ends;
            }
            state.line_start = offset + i + 1;
            state.after_cr = false;
            continue;
        }
        if (c == kCtrlZ || ((c == stops.first || c == stops.second) &&
                            offset + i - state.line_start < stops.within)) {
            return i;
        }
        state.after_cr = false;
    }
    return size;
}

#ifdef POLYFOLD_X86

// The vector scans below count line ends in wide registers, 64 bytes at a
// time, and look at the bytes one by one only in a block that holds a stop
// byte (in a typical scene, one block in several thousand) and at the end of
// the range.

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// Bits set in a 64-bit mask, on the rare paths (without the popcnt
// instruction, the compiler would call a library function).
int bits_set(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The file offset of the start of the line that holds data[i], looking back
// at most `limit` bytes; `known` is the start of the line that holds data[0].
// When no line break lies that close in front of i, the answer is `limit`
// bytes in front of i: far enough to put data[i] beyond the first `limit`
// characters of its line, which is all that the callers need to know then.
std::uint64_t line_start_of(const char* data, std::size_t i, std::uint64_t offset,
                            std::uint64_t known, std::size_t limit) {
    const std::size_t floor = i > limit ? i - limit : 0;
    for (std::size_t j = i; j > floor; --j) {
        if (data[j - 1] == '\r' || data[j - 1] == '\n') {
            return offset + j;
        }
    }
    return floor == 0 ? known : offset + floor;
}

// A 64-byte block at data[i] (i >= 1) that holds a stop byte or a Ctrl-Z,
// given as masks with bit k for byte i + k: its CRs, its LFs, its Ctrl-Zs
// and stop bytes. Returns the place in the block to stop at, with `state`
// describing the text in front of it; or 64, with the block's line ends
// added to `line_ends`.
unsigned stop_block(const char* data, std::size_t i, std::uint64_t offset, std::uint64_t cr,
                    std::uint64_t lf, std::uint64_t stop, const LineStops& stops, State& state,
                    std::uint64_t& line_ends) {
    const std::uint64_t carry = data[i - 1] == '\r' ? 1 : 0;
    // The bytes that end a line: every CR, and every LF not right behind a CR.
    const std::uint64_t ends = cr | (lf & ~((cr << 1) | carry));
    const std::uint64_t breaks = cr | lf;
    const std::uint64_t block_offset = offset + i;
    // The start of the line that holds the block's first byte, looked for
    // once, when a stop byte in front of the block's first break needs it.
    std::uint64_t front_start = 0;
    bool front_known = false;
    while (stop != 0) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(stop));
        const bool ctrl_z = data[i + bit] == kCtrlZ;
        const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
        const std::uint64_t breaks_below = breaks & below;
        std::uint64_t start = 0;
        if (breaks_below != 0) {
            start = block_offset + 64 - static_cast<unsigned>(__builtin_clzll(breaks_below));
        } else {
            // A Ctrl-Z needs the exact start; a stop byte only whether it
            // lies within reach.
            if (!front_known || ctrl_z) {
                front_start = line_start_of(data, i, offset, state.line_start,
                                            ctrl_z ? kUnbounded : stops.within);
                front_known = true;
            }
            start = front_start;
        }
        if (ctrl_z || block_offset + bit - start < stops.within) {
            state.line_ends = line_ends + static_cast<std::uint64_t>(bits_set(ends & below));
            state.line_start = start;
            state.after_cr = bit == 0 ? carry != 0 : ((cr >> (bit - 1)) & 1) != 0;
            return bit;
        }
        stop &= stop - 1;
    }
    line_ends += static_cast<std::uint64_t>(bits_set(ends));
    return 64;
}

// The bytes from data[i] on, behind the blocks, one by one.
std::size_t finish_scan(const char* data, std::size_t size, std::size_t i, std::uint64_t offset,
                        const LineStops& stops, std::uint64_t line_ends, State& state) {
    state.line_start = line_start_of(data, i, offset, state.line_start, kUnbounded);
    state.line_ends = line_ends;
    state.after_cr = data[i - 1] == '\r';
    return i + scan_lines_portable(data + i, size - i, offset + i, stops, state);
}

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

// The 16 bits of a byte comparison, moved to their place in a 64-bit mask.
inline std::uint64_t mask16(__m128i eq, unsigned shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << shift;
}

// The sum of the 16 byte counters.
inline std::uint64_t counted16(__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

// The stop bytes and Ctrl-Zs of `v`; kTwo when the stops are two bytes.
template <bool kTwo>
inline __m128i stops_in(__m128i v, __m128i first, __m128i second, __m128i eof) {
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(v, eof));
    if constexpr (kTwo) {
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, second));
    }
    return hit;
}

template <bool kTwo>
std::size_t scan_lines_sse2(const char* data, std::size_t size, std::uint64_t offset,
                            const LineStops& stops, State& state) {
    if (size <= 64 || scan_lines_portable(data, 1, offset, stops, state) == 0) {
        return scan_lines_portable(data, size, offset, stops, state);
    }
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8(kCtrlZ);
    const __m128i first = _mm_set1_epi8(stops.first);
    const __m128i second = _mm_set1_epi8(stops.second);
    std::uint64_t line_ends = state.line_ends;
    std::size_t i = 1;  // byte 0 is passed: every block has the byte in front of it
    while (i + 64 <= size) {
        // Byte counters of line ends: at most 4 a block, so 63 blocks fit.
        __m128i counters = _mm_setzero_si128();
        const std::size_t until = std::min(size, i + 64 * 63);
        for (; i + 64 <= until; i += 64) {
            __m128i v[4];
            __m128i stop[4];
            for (unsigned k = 0; k < 4; ++k) {
                v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k));
                stop[k] = stops_in<kTwo>(v[k], first, second, eof);
            }
            const __m128i any =
                _mm_or_si128(_mm_or_si128(stop[0], stop[1]), _mm_or_si128(stop[2], stop[3]));
            if (_mm_movemask_epi8(any) != 0) {
                line_ends += counted16(counters);
                counters = _mm_setzero_si128();
                std::uint64_t cr_mask = 0;
                std::uint64_t lf_mask = 0;
                std::uint64_t stop_mask = 0;
                for (unsigned k = 0; k < 4; ++k) {
                    cr_mask |= mask16(_mm_cmpeq_epi8(v[k], cr), 16 * k);
                    lf_mask |= mask16(_mm_cmpeq_epi8(v[k], lf), 16 * k);
                    stop_mask |= mask16(stop[k], 16 * k);
                }
                const unsigned at = stop_block(data, i, offset, cr_mask, lf_mask, stop_mask, stops,
                                               state, line_ends);
                if (at < 64) {
                    return i + at;
                }
                continue;
            }
            for (unsigned k = 0; k < 4; ++k) {
                const __m128i in_front =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k - 1));
                const __m128i ends = _mm_or_si128(
                    _mm_cmpeq_epi8(v[k], cr),
                    _mm_andnot_si128(_mm_cmpeq_epi8(in_front, cr), _mm_cmpeq_epi8(v[k], lf)));
                counters = _mm_sub_epi8(counters, ends);
            }
        }
        line_ends += counted16(counters);
    }
    return finish_scan(data, size, i, offset, stops, line_ends, state);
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

[[gnu::target("avx2")]] inline std::uint64_t mask32(__m256i eq, unsigned shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(eq))) << shift;
}

[[gnu::target("avx2")]] inline std::uint64_t counted32(__m256i counters) {
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}

// One stop byte below 128 whose low four bits differ from Ctrl-Z's can be
// told by a table lookup: byte v is a stop byte or a Ctrl-Z when the table's
// entry for v's low four bits is v itself. The other entries hold a byte
// with the high bit set, which no byte looked up there equals.
bool can_look_up(const LineStops& stops) {
    const auto c = static_cast<unsigned char>(stops.first);
    return stops.first == stops.second && c < 0x80 && (c & 15) != (kCtrlZ & 15);
}

// The table for can_look_up, once for each half of a 32-byte register.
void fill_lookup_table(char stop, char (&table)[32]) {
    for (int k = 0; k < 16; ++k) {
        table[k] = table[k + 16] = static_cast<char>(0x80 | k);
    }
    table[kCtrlZ & 15] = table[(kCtrlZ & 15) + 16] = kCtrlZ;
    table[stop & 15] = table[(stop & 15) + 16] = stop;
}

// The stop bytes and Ctrl-Zs of `v`: by the table in `first` (kLookup), or
// by comparing with the stop bytes `first` and `second`.
template <bool kLookup>
[[gnu::target("avx2")]] inline __m256i stops_in(__m256i v, __m256i first, __m256i second,
                                                __m256i eof) {
    if constexpr (kLookup) {
        return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(first, v), v);
    } else {
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, first), _mm256_cmpeq_epi8(v, second)),
            _mm256_cmpeq_epi8(v, eof));
    }
}

template <bool kLookup>
[[gnu::target("avx2")]] std::size_t scan_lines_avx2(const char* data, std::size_t size,
                                                    std::uint64_t offset, const LineStops& stops,
                                                    State& state) {
    if (size <= 64 || scan_lines_portable(data, 1, offset, stops, state) == 0) {
        return scan_lines_portable(data, size, offset, stops, state);
    }
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i eof = _mm256_set1_epi8(kCtrlZ);
    __m256i first = _mm256_set1_epi8(stops.first);
    if constexpr (kLookup) {
        alignas(32) char table[32];
        fill_lookup_table(stops.first, table);
        first = _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
    }
    const __m256i second = _mm256_set1_epi8(stops.second);
    std::uint64_t line_ends = state.line_ends;
    std::size_t i = 1;  // byte 0 is passed: every block has the byte in front of it
    while (i + 64 <= size) {
        // Byte counters of line ends: at most 2 a block, so 127 blocks fit.
        __m256i counters = _mm256_setzero_si256();
        const std::size_t until = std::min(size, i + 64 * 127);
        for (; i + 64 <= until; i += 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
            const __m256i stop_a = stops_in<kLookup>(a, first, second, eof);
            const __m256i stop_b = stops_in<kLookup>(b, first, second, eof);
            const __m256i any = _mm256_or_si256(stop_a, stop_b);
            if (!_mm256_testz_si256(any, any)) {
                line_ends += counted32(counters);
                counters = _mm256_setzero_si256();
                const std::uint64_t cr_mask =
                    mask32(_mm256_cmpeq_epi8(a, cr), 0) | mask32(_mm256_cmpeq_epi8(b, cr), 32);
                const std::uint64_t lf_mask =
                    mask32(_mm256_cmpeq_epi8(a, lf), 0) | mask32(_mm256_cmpeq_epi8(b, lf), 32);
                const std::uint64_t stop_mask = mask32(stop_a, 0) | mask32(stop_b, 32);
                const unsigned at = stop_block(data, i, offset, cr_mask, lf_mask, stop_mask, stops,
                                               state, line_ends);
                if (at < 64) {
                    return i + at;
                }
                continue;
            }
            const __m256i front_a =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i - 1));
            const __m256i front_b =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 31));
            const __m256i ends_a = _mm256_or_si256(
                _mm256_cmpeq_epi8(a, cr),
                _mm256_andnot_si256(_mm256_cmpeq_epi8(front_a, cr), _mm256_cmpeq_epi8(a, lf)));
            const __m256i ends_b = _mm256_or_si256(
                _mm256_cmpeq_epi8(b, cr),
                _mm256_andnot_si256(_mm256_cmpeq_epi8(front_b, cr), _mm256_cmpeq_epi8(b, lf)));
            counters = _mm256_sub_epi8(_mm256_sub_epi8(counters, ends_a), ends_b);
        }
        line_ends += counted32(counters);
    }
    return finish_scan(data, size, i, offset, stops, line_ends, state);
}

// One stop byte saves a comparison per vector (SSE2 has no table lookup).
std::size_t scan_lines_sse2(const char* data, std::size_t size, std::uint64_t offset,
                            const LineStops& stops, State& state) {
    return stops.first == stops.second ? scan_lines_sse2<false>(data, size, offset, stops, state)
                                       : scan_lines_sse2<true>(data, size, offset, stops, state);
}

[[gnu::target("avx2")]] std::size_t scan_lines_avx2(const char* data, std::size_t size,
                                                    std::uint64_t offset, const LineStops& stops,
                                                    State& state) {
    return can_look_up(stops) ? scan_lines_avx2<true>(data, size, offset, stops, state)
                              : scan_lines_avx2<false>(data, size, offset, stops, state);
}

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif  // POLYFOLD_X86

Implementation choose() {
#ifdef POLYFOLD_X86
    if (has_avx2()) {
        return {"avx2", find_line_stop_avx2, scan_lines_avx2};
    }
    return {"sse2", find_line_stop_sse2, scan_lines_sse2};
#else
    return {"portable", find_line_stop_portable, scan_lines_portable};
#endif
}

}  // namespace

const Implementation& chosen_implementation() {
    static const Implementation chosen = choose();
    return chosen;
}

namespace {

// Called once a line: without the guard of the function-local static.
const auto find_line_stop_chosen = chosen_implementation().find_line_stop;

}  // namespace

std::size_t find_line_stop(const char* data, std::size_t size) {
    return find_line_stop_chosen(data, size);
}

std::size_t scan_lines(const char* data, std::size_t size, std::uint64_t offset,
                       const LineStops& stops, State& state) {
    return chosen_implementation().scan_lines(data, size, offset, stops, state);
}

std::vector<Implementation> implementations() {
    std::vector<Implementation> all{{"portable", find_line_stop_portable, scan_lines_portable}};
#ifdef POLYFOLD_X86
    all.push_back({"sse2", find_line_stop_sse2, scan_lines_sse2});
    if (has_avx2()) {
        all.push_back({"avx2", find_line_stop_avx2, scan_lines_avx2});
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
    reader.read_limit = file.read_limit;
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

LineStops stops_for_mark(std::string_view mark, bool any_case) {
    LineStops stops;
    stops.first = mark.front();
    stops.second = stops.first;
    if (any_case) {
        const char c = stops.first;
        if (c >= 'a' && c <= 'z') {
            stops.second = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            stops.second = static_cast<char>(c - 'A' + 'a');
        }
    }
    stops.within = mark.size() > kMaxLineLength ? 0 : kMaxLineLength - mark.size() + 1;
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

std::size_t positions_of(std::string_view line, char c, std::uint8_t (&out)[kMaxLineLength]) {
    const char* const data = line.data();
    const std::size_t size = std::min(line.size(), kMaxLineLength);
    std::size_t count = 0;
#ifdef POLYFOLD_X86
    if (size >= 16) {
        const __m128i wanted = _mm_set1_epi8(c);
        // The last 16 bytes are loaded in one piece too, overlapping the
        // bytes already looked at, whose bits are dropped.
        for (std::size_t i = 0; i < size; i += 16) {
            const std::size_t at = std::min(i, size - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
            mask &= ~0u << (i - at);
            for (; mask != 0; mask &= mask - 1) {
                out[count++] =
                    static_cast<std::uint8_t>(at + static_cast<unsigned>(__builtin_ctz(mask)));
            }
        }
        return count;
    }
#endif
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == c) {
            out[count++] = static_cast<std::uint8_t>(i);
        }
    }
    return count;
}

}  // namespace polyfold
