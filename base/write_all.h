// Writing a whole buffer to a descriptor: the one write loop of the program,
// for the console's output, the plain lines beside it, the mesh file and the
// report of the out-of-memory path. It allocates nothing and, but for the
// caller's hook, calls nothing but write(2), so that the path that has no
// memory left, and a signal handler, may use it too.
#pragma once

#include <cstddef>

namespace polyfold {

// What write_all returns for a write that stored no byte and named no error.
inline constexpr int kWriteStoredNothing = -1;

// Writes all `size` bytes at `data` to `fd`: a partial write is followed by
// another for the rest, and a write that a signal interrupted is made again,
// after `at_interruption` when one is given (it may throw, to give up the
// write). Returns 0 once every byte is stored; otherwise the error number of
// the write that failed, or kWriteStoredNothing.
int write_all(int fd, const void* data, std::size_t size, void (*at_interruption)() = nullptr);

}  // namespace polyfold
