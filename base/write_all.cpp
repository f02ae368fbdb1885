/*
 * Repeats write(2) on whatever is left of the buffer until nothing remains or a call fails; a size
 * of 0 returns 0 without a call.
 */
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace polyfold {

int write_all(int fd, const void* data, std::size_t size, void (*at_interruption)()) {
    const char* left = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, left, size);
        if (n < 0) {
            if (errno != EINTR) {
                return errno;
            }
            if (at_interruption != nullptr) {
                at_interruption();
            }
            continue;
        }
        if (n == 0) {
            return kWriteStoredNothing;
        }
        // With size 10 and n 4, the next call gets 6 bytes from offset 4.
        left += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace polyfold
