/*
 * Collects where one character stands in a line, 16 bytes at a time on x86 and byte by byte for
 * shorter lines or other processors.
 */
#include "asc/line_fields.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define POLYFOLD_X86 1
#endif

namespace polyfold {

std::size_t positions_of(std::string_view line, char c, std::uint8_t (&out)[kMaxLineLength]) {
    const char* const data = line.data();
    // The cut keeps the count within `out` and each position within a byte.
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
            // With size 20 the second round has i = 16 and loads from at = 4, so the low 12 bits,
            // bytes 4 to 15, are cleared and not reported twice.
            mask &= ~0u << (i - at);
            // Each round clears the lowest set bit, so positions come out rising.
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
