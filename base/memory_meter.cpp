/*
 * Works out a memory budget from /proc, sysconf and the address-space limit, and does the
 * bookkeeping against it. system_available_bytes gives the starting figure, meter_take and
 * meter_give move held up and down, and free_memory_kb reads the difference. Nothing here
 * allocates or frees a record, so every take needs a give of the same size.
 */
#include "base/memory_meter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/run_error.h"

namespace polyfold {

namespace {

// MemAvailable of /proc/meminfo in bytes, or -1 when it cannot be read.
std::int64_t meminfo_available() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    std::int64_t result = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
            result = static_cast<std::int64_t>(kb) * 1024;
            break;
        }
    }
    std::fclose(f);
    return result;
}

// The process's current address-space size in bytes, or -1.
std::int64_t address_space_in_use() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return -1;
    }
    long long pages = 0;
    const bool ok = std::fscanf(f, "%lld", &pages) == 1;
    std::fclose(f);
    return ok ? static_cast<std::int64_t>(pages) * sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace

std::int64_t system_available_bytes() {
    std::int64_t available = meminfo_available();
    // Without a MemAvailable figure the free physical pages stand in, and 0 when those are unknown
    // too.
    if (available < 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        available = pages > 0 ? static_cast<std::int64_t>(pages) * sysconf(_SC_PAGESIZE) : 0;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::int64_t cap =
            static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
        // An unreadable statm counts as nothing used, which leaves the whole limit as the cap.
        const std::int64_t used = std::max<std::int64_t>(address_space_in_use(), 0);
        available = std::min(available, std::max<std::int64_t>(cap - used, 0));
    }
    return available;
}

void meter_take(MemoryMeter& meter, std::size_t bytes) {
    const auto need = static_cast<std::int64_t>(bytes);
    // Checked before held changes, so a refused record leaves the meter as it was. With 1000 bytes
    // at start and 900 held, 100 more pass and 101 throw.
    if (meter.available_at_start - meter.held < need) {
        throw_memory_used_up();
    }
    meter.held += need;
}

void meter_give(MemoryMeter& meter, std::size_t bytes) {
    meter.held -= static_cast<std::int64_t>(bytes);
}

std::int64_t free_memory_kb(const MemoryMeter& meter) {
    return std::max<std::int64_t>(meter.available_at_start - meter.held, 0) / 1024;
}

}  // namespace polyfold
