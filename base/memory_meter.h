// Free-memory accounting for the memory read-out. The amount available for
// records is measured once at start-up; after that it falls by the size of
// every record the store allocates and rises with every record it releases.
#pragma once

#include <cstddef>
#include <cstdint>

namespace polyfold {

struct MemoryMeter {
    std::int64_t available_at_start = 0;  // bytes available for records at start-up
    std::int64_t held = 0;                // bytes the live records hold
};

// Bytes available to this process at start-up: the smaller of the system's
// available memory and what is left under the process's address-space limit.
std::int64_t system_available_bytes();

// Accounts for a new record of `bytes`; throws the RuntimeError of status 203
// when the meter has less than that left.
void meter_take(MemoryMeter& meter, std::size_t bytes);

// Gives back the bytes of a released record.
void meter_give(MemoryMeter& meter, std::size_t bytes);

// What is left, in whole kilobytes (truncated; never below 0).
std::int64_t free_memory_kb(const MemoryMeter& meter);

}  // namespace polyfold
