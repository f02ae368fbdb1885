/*
 * Gives a test a private folder on disk and clears it away afterwards. The constructor stores the
 * created path in path_, against which the helpers resolve plain names, and the destructor removes
 * the tree. wait_for_file_clock builds on write to watch the time stamps that the file system
 * hands out.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace polyfold::support {

namespace fs = std::filesystem;

TempDir::TempDir(mode_t mode) {
    // mkdtemp overwrites the six X characters in place, hence the writable copy.
    std::string pattern = (fs::temp_directory_path() / "polyfold-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
    if (mode != 0700 && ::chmod(path_.c_str(), mode) != 0) {
        throw std::runtime_error("chmod " + path_ + ": " + std::strerror(errno));
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    ::chmod(path_.c_str(), 0700);
    // A folder gets its permissions back before increment descends into it, so that its entries
    // can be listed.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // chmod follows links, so a link to a folder is skipped to leave its target alone.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::optional<std::string> TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    // An empty file sets failbit on bytes, yet str() still gives an empty string, not nullopt.
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempDir::exists(const std::string& name) const {
    return fs::exists(file(name));
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void wait_for_file_clock(const TempDir& dir, const timespec& since) {
    const std::string probe = dir.file(".clock-probe");
    struct stat st {};
    // Equal stamps go round again: with since at 10 s and 500 ns, a probe at 500 ns repeats, while
    // 501 ns or 11 s ends the loop.
    do {
        dir.write(".clock-probe", "tick");
        if (::stat(probe.c_str(), &st) != 0) {
            throw std::runtime_error("cannot stat " + probe);
        }
    } while (st.st_ctim.tv_sec < since.tv_sec ||
             (st.st_ctim.tv_sec == since.tv_sec && st.st_ctim.tv_nsec <= since.tv_nsec));
    ::unlink(probe.c_str());
}

}  // namespace polyfold::support
