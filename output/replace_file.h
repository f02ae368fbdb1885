// Writing a file complete or not at all: the contents go to a temporary file
// beside the target, which replaces the target only once everything is
// written, synced and closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace polyfold {

struct FileSink;  // buffered bytes for the file being written; a failed write throws RuntimeError
void sink_put(FileSink& sink, const std::uint8_t* data, std::size_t size);

enum class ReplaceResult { written, would_replace_input };

// Writes `target` completely or not at all: `write_contents` fills the sink; the target is
// replaced only once everything is written, synced and closed. When `protected_path` is not
// empty and names the same file as target, nothing is written and would_replace_input returns.
ReplaceResult replace_file(const std::string& target, const std::string& protected_path,
                           const std::function<void(FileSink&)>& write_contents);

}  // namespace polyfold
