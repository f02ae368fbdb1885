// Standard output as the product of a command (polyfold's --list, --help and
// --version; qmxtool's info, its help and the lines of import): a write
// that fails ends the command with the runtime error that a mesh file's
// would, so that `> /dev/full` is never a success. A reader that has gone
// (`| head -1`) ends it quietly instead, as it ends most tools.
#pragma once

#include <string_view>

namespace polyfold {

// The status of a command whose standard output lost its reader: what a
// shell shows for a process that SIGPIPE ended (128 + 13).
inline constexpr int kStatusReaderGone = 141;

// Writes all of `bytes` to standard output, past stdio. A failure throws the
// RuntimeError: 101 for a full file system or a size limit (and a write
// that stored nothing), the error number otherwise, and, for a reader that
// has gone (EPIPE), kStatusReaderGone without a report.
void write_standard_output(std::string_view bytes);

// Flushes std::cout and stdio's stdout and throws as above when anything
// written through them was lost.
void finish_standard_output();

}  // namespace polyfold
