// The implementations behind asc/line_scan.h, one family a file: the
// portable one in line_scan.cpp, with the choice between them, and the x86
// ones (SSE2, AVX2, AVX-512) in line_scan_x86.cpp, which fall back on the
// portable one for the bytes behind their last vector. Used by those two
// files only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "asc/line_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#define POLYFOLD_X86 1
#endif

namespace polyfold::line_scan {

std::size_t find_line_stop_portable(const char* data, std::size_t size);
std::size_t scan_lines_portable(const char* data, std::size_t size, std::uint64_t offset,
                                const LineStops& stops, State& state);

#ifdef POLYFOLD_X86

std::size_t find_line_stop_sse2(const char* data, std::size_t size);
std::size_t scan_lines_sse2(const char* data, std::size_t size, std::uint64_t offset,
                            const LineStops& stops, State& state);

// Only where has_avx2().
[[gnu::target("avx2")]] std::size_t find_line_stop_avx2(const char* data, std::size_t size);
[[gnu::target("avx2")]] std::size_t scan_lines_avx2(const char* data, std::size_t size,
                                                    std::uint64_t offset, const LineStops& stops,
                                                    State& state);

// Only where has_avx512().
[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] std::size_t find_line_stop_avx512(
    const char* data, std::size_t size);
[[gnu::target("avx512f,avx512bw,avx512vbmi,popcnt,bmi")]] std::size_t scan_lines_avx512(
    const char* data, std::size_t size, std::uint64_t offset, const LineStops& stops, State& state);

// Whether this machine runs AVX2 instructions.
bool has_avx2();

// Whether this machine runs the AVX-512 instructions of scan_lines_avx512
// (F, BW, VBMI, with POPCNT and BMI) and the system saves the 512-bit
// and mask registers.
bool has_avx512();

#endif  // POLYFOLD_X86

}  // namespace polyfold::line_scan
