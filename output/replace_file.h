// Replacing a file as a whole: the new contents go to a temporary file beside
// the target, which takes the target's place only once it is complete. A
// failure or a Ctrl-C on the way leaves an existing target as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace polyfold {

// The characters that the temporary file's name adds to the target's name:
// "." before it and ".XXXXXX" behind it, in the target's folder.
inline constexpr std::size_t kTemporaryNameExtra = 8;

// Bytes for the file being written, buffered and handed to write(2) in large
// pieces; a failed write throws the RuntimeError (101 for a full file system
// or size limit). Only replace_file makes one.
struct FileSink {
    int fd = -1;
    std::vector<std::uint8_t> buffer;
    std::size_t used = 0;
    std::string what;  // "writing <file>", for the runtime error report
};

void sink_put(FileSink& sink, const std::uint8_t* data, std::size_t size);

enum class ReplaceResult {
    written,
    would_replace_input,  // the target is the protected file; nothing was written
};

// Writes `target` completely or not at all: `write_contents` fills the sink;
// the target is replaced only once everything is written, synced and closed.
// The new file keeps the mode and, where the user may give it, the owner of
// the file it replaces. A symbolic link stays a link: the file it leads to
// is replaced. A target that cannot be renamed over (a device, a pipe, a
// socket, or a file that no path names any more, as /dev/fd/N may lead to)
// is written in place, through its name; a socket that this process holds
// through its descriptor, and a pipe that nothing reads is a runtime error
// of its own (kStatusNoReader) rather than a wait. When `protected_path` is
// not empty and names the same file as target (by name, hard link or
// symbolic link), nothing is written and would_replace_input is returned.
// I/O failures are runtime errors: the OS error number, or 101 for a write
// that the file system or the file-size limit cut short.
ReplaceResult replace_file(const std::string& target, const std::string& protected_path,
                           const std::function<void(FileSink&)>& write_contents);

}  // namespace polyfold
