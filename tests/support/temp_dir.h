// A fresh folder under the system's temporary directory for one test's
// files, removed with everything in it when the test ends.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold::support {

class TempDir {
  public:
    // The folder gets `mode` (mkdtemp gives 0700; 0777 lets any user in,
    // for runs under another user). Throws std::runtime_error when the
    // folder cannot be made, which fails the test that wanted it.
    explicit TempDir(mode_t mode = 0700);
    // Gives write permission back to every folder below first, so that a
    // test may leave read-only folders behind.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes `bytes` exactly as given to the file `name` of this folder
    // (throws std::runtime_error when it cannot); the file's path.
    std::string write(const std::string& name, std::string_view bytes) const;
    // The bytes of the file `name`, or nothing when it does not open.
    std::optional<std::string> read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The folder's entries, sorted: shows any stray file.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

// File times come from a coarse clock on many systems: a change made within
// the same tick as an earlier one carries the very same time. Waits, by
// writing a file of its own in `dir` (and removing it again), until that
// clock has moved past `since`.
void wait_for_file_clock(const TempDir& dir, const timespec& since);

}  // namespace polyfold::support
