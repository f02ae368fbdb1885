// The SSE2, AVX2 and AVX-512 implementations of the byte scan. They count
// line ends in wide registers, 64 bytes at a time, and look at the bytes one
// by one only in a block that holds a stop byte (in a typical scene, one
// block in several thousand) and at the end of the range.
#include "asc/line_scan_kernels.h"

#ifdef POLYFOLD_X86

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <limits>

#include "asc/text_line.h"

namespace polyfold::line_scan {

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] std::size_t find_line_stop_avx512(
    const char* data, std::size_t size) {
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i eof = _mm512_set1_epi8(kCtrlZ);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m512i v = _mm512_loadu_si512(data + i);
        const std::uint64_t hit = _mm512_cmpeq_epi8_mask(v, cr) | _mm512_cmpeq_epi8_mask(v, lf) |
                                  _mm512_cmpeq_epi8_mask(v, eof);
        if (hit != 0) {
            return i + static_cast<unsigned>(__builtin_ctzll(hit));
        }
    }
    return i + find_line_stop_avx2(data + i, size - i);
}

namespace {

// The stop bytes and Ctrl-Z can be told by one lookup in a 64-byte table
// when no two of them (the same stop byte twice aside) share their low six
// bits: byte v is one of them when the table's entry for v's low six bits is
// v itself. The other entries hold a byte whose low six bits differ from
// their place, which no byte looked up there equals.
bool can_permute(const LineStops& stops) {
    const unsigned first = static_cast<unsigned char>(stops.first) & 63;
    const unsigned second = static_cast<unsigned char>(stops.second) & 63;
    const unsigned ctrl_z = kCtrlZ & 63;
    return first != ctrl_z && second != ctrl_z && (first != second || stops.first == stops.second);
}

void fill_permute_table(const LineStops& stops, char (&table)[64]) {
    for (int k = 0; k < 64; ++k) {
        table[k] = static_cast<char>(k ^ 1);
    }
    table[kCtrlZ & 63] = kCtrlZ;
    table[static_cast<unsigned char>(stops.first) & 63] = stops.first;
    table[static_cast<unsigned char>(stops.second) & 63] = stops.second;
}

// The stop bytes and Ctrl-Zs of `v`, a bit for each byte: by the table in
// `first` (kPermute), or by comparing with the stop bytes.
template <bool kPermute>
[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] inline std::uint64_t stops_in(
    __m512i v, __m512i first, __m512i second, __m512i eof) {
    if constexpr (kPermute) {
        // The form with a mask of all bytes: the plain one draws a false
        // "maybe uninitialized" from GCC 12's own header.
        return _mm512_cmpeq_epi8_mask(_mm512_maskz_permutexvar_epi8(~__mmask64{0}, v, first), v);
    } else {
        return _mm512_cmpeq_epi8_mask(v, first) | _mm512_cmpeq_epi8_mask(v, second) |
               _mm512_cmpeq_epi8_mask(v, eof);
    }
}

// The comparisons give 64-bit masks straight away, so each block's line
// ends are counted from its masks of CRs and LFs, with the CR in front of
// the block carried over from the one before.
template <bool kPermute>
[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] std::size_t scan_lines_avx512(
    const char* data, std::size_t size, std::uint64_t offset, const LineStops& stops,
    State& state) {
    if (size <= 64 || scan_lines_portable(data, 1, offset, stops, state) == 0) {
        return scan_lines_portable(data, size, offset, stops, state);
    }
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i eof = _mm512_set1_epi8(kCtrlZ);
    __m512i first = _mm512_set1_epi8(stops.first);
    if constexpr (kPermute) {
        alignas(64) char table[64];
        fill_permute_table(stops, table);
        first = _mm512_load_si512(table);
    }
    const __m512i second = _mm512_set1_epi8(stops.second);
    std::uint64_t line_ends = state.line_ends;
    std::uint64_t carry = data[0] == '\r' ? 1 : 0;
    std::size_t i = 1;  // byte 0 is passed: every block has the byte in front of it
    for (; i + 64 <= size; i += 64) {
        const __m512i v = _mm512_loadu_si512(data + i);
        const std::uint64_t stop = stops_in<kPermute>(v, first, second, eof);
        const std::uint64_t cr_mask = _mm512_cmpeq_epi8_mask(v, cr);
        const std::uint64_t lf_mask = _mm512_cmpeq_epi8_mask(v, lf);
        if (stop != 0) {
            // A copy, so that the count itself stays in a register.
            std::uint64_t passed = line_ends;
            const unsigned at =
                stop_block(data, i, offset, cr_mask, lf_mask, stop, stops, state, passed);
            if (at < 64) {
                return i + at;
            }
            line_ends = passed;
            carry = cr_mask >> 63;
            continue;
        }
        line_ends += static_cast<std::uint64_t>(
            __builtin_popcountll(cr_mask | (lf_mask & ~((cr_mask << 1) | carry))));
        carry = cr_mask >> 63;
    }
    return finish_scan(data, size, i, offset, stops, line_ends, state);
}

}  // namespace

[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] std::size_t scan_lines_avx512(
    const char* data, std::size_t size, std::uint64_t offset, const LineStops& stops,
    State& state) {
    return can_permute(stops) ? scan_lines_avx512<true>(data, size, offset, stops, state)
                              : scan_lines_avx512<false>(data, size, offset, stops, state);
}

bool has_avx512() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
        !__builtin_cpu_supports("avx512vbmi") || !__builtin_cpu_supports("popcnt") ||
        !__builtin_cpu_supports("bmi")) {
        return false;
    }
    // The system must save the mask registers and the 512-bit registers
    // (bits 5 to 7 of XCR0) besides the SSE and AVX ones (bits 1 and 2):
    // otherwise the instructions fault, whatever the processor runs.
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) {
        return false;
    }
    unsigned xcr0_low = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    constexpr unsigned kSaved = 0xE6;
    return (xcr0_low & kSaved) == kSaved;
}

}  // namespace polyfold::line_scan

#endif  // POLYFOLD_X86
