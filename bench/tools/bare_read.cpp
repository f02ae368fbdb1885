// The floor of reading a file: read() into a page-aligned 256 KiB buffer
// until the end, nothing else, so that a whole run of polyfold can be set
// beside the kernel's copy alone. (`wc -l` is no floor: it reads 16 KiB at a
// time and looks at every byte.)
//
// A standalone program (the benchmark runner compiles it itself):
//   g++ -O2 -std=c++20 -o bare_read bench/tools/bare_read.cpp
//   bare_read FILE...
// Prints nothing; exits 0 when every file was read to its end, 2 otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    constexpr std::size_t kBuffer = 256 * 1024;
    void* buffer = std::aligned_alloc(4096, kBuffer);
    if (buffer == nullptr || argc < 2) {
        std::fputs("usage: bare_read FILE...\n", stderr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "bare_read: %s: %s\n", argv[i], std::strerror(errno));
            return 2;
        }
        for (;;) {
            const ssize_t n = read(fd, buffer, kBuffer);
            if (n > 0) {
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                std::fprintf(stderr, "bare_read: %s: %s\n", argv[i], std::strerror(errno));
                return 2;
            }
            break;
        }
        close(fd);
    }
    std::free(buffer);
    return 0;
}
