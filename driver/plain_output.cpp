/*
 * Repeats write until every byte is taken, because one call may accept only part of them.
 */
#include "driver/plain_output.h"

#include <unistd.h>

#include <cerrno>

namespace polyfold {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A result of zero sets no errno, yet callers report the cause from it.
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace polyfold
