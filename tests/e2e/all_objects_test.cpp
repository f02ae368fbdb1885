// --all where the folder may take two names for one file: a folder that
// ignores case (a small FUSE file system of the tests, where FUSE can be
// mounted) and a link that leads from one object's name to another's file.
// No two objects of a run end in one file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// A triangle object of this name; `size` tells the objects' meshes apart.
std::string triangle(const std::string& name, int size) {
    return support::join(
        support::mesh_object(name, {{0, 0, 0}, {size, 0, 0}, {0, size, 0}}, {{0, 1, 2}}));
}

// The name bytes of a mesh file's header (offset 1, nine bytes).
std::string header_name(const std::optional<std::string>& mesh) {
    return mesh.has_value() && mesh->size() >= 10 ? mesh->substr(1, 9) : std::string("(none)");
}

#ifdef POLYFOLD_CASEFOLD_FS
// tests/support/casefold_fs serving `backing` at `mountpoint` for as long
// as this lives; mounted() tells whether the mount came up.
class CaseFoldingMount {
  public:
    CaseFoldingMount(const std::string& backing, const std::string& mountpoint)
        : mountpoint_(mountpoint) {
        struct stat before {};
        if (::stat(mountpoint.c_str(), &before) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            const char* const quiet = "/dev/null";
            if (freopen(quiet, "w", stdout) == nullptr || freopen(quiet, "w", stderr) == nullptr) {
                _exit(126);
            }
            execl(POLYFOLD_CASEFOLD_FS, POLYFOLD_CASEFOLD_FS, backing.c_str(), mountpoint.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Mounted once the folder is on another device; not at all when the
        // helper ends first (no FUSE, no privilege).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            struct stat now {};
            if (::stat(mountpoint.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                return;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~CaseFoldingMount() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);  // the helper unmounts and ends
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ::umount2(mountpoint_.c_str(), MNT_DETACH);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    CaseFoldingMount(const CaseFoldingMount&) = delete;
    CaseFoldingMount& operator=(const CaseFoldingMount&) = delete;

    bool mounted() const { return mounted_; }

  private:
    std::string mountpoint_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};
#endif

// Box, box and BOX into a folder that ignores case: each gets its own file,
// under names that stay apart once case is folded.
TEST(E2EAllObjects, AFolderThatIgnoresCaseGetsAFileForEveryObject) {
#ifndef POLYFOLD_CASEFOLD_FS
    GTEST_SKIP() << "built without libfuse3: no folder that ignores case";
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/fuse to use";
    }
    TempDir dir;
    std::filesystem::create_directory(dir.file("backing"));
    std::filesystem::create_directory(dir.file("folded"));
    dir.write("scene.asc", triangle("Box", 10) + triangle("Other", 20) + triangle("box", 30) +
                               triangle("Other", 40) + triangle("BOX", 50));
    {
        const CaseFoldingMount mount(dir.file("backing"), dir.file("folded"));
        if (!mount.mounted()) {
            GTEST_SKIP() << "the FUSE file system cannot be mounted here";
        }
        // The folder ignores case indeed.
        dir.write("backing/Probe", "x");
        ASSERT_TRUE(dir.exists("folded/PROBE"));
        std::filesystem::remove(dir.file("backing/Probe"));

        const ProcessResult r =
            run_polyfold({"--all", "--no-normals", "-o", "folded", "scene.asc"}, dir.path(), "");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(r.out.ends_with("\n5 of 5 objects converted\n")) << r.out;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"backing", "folded", "scene.asc"}));
    struct Expected {
        std::string file, name;
    };
    const Expected files[] = {
        {"scene-Box.qmx", "Box      "},   {"scene-Other.qmx", "Other    "},
        {"scene-box-2.qmx", "box      "}, {"scene-Other-2.qmx", "Other    "},
        {"scene-BOX-3.qmx", "BOX      "},
    };
    std::vector<std::string> names;
    for (const Expected& f : files) {
        EXPECT_EQ(header_name(dir.read("backing/" + f.file)), f.name) << f.file;
        names.push_back(f.file);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> in_backing;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("backing"))) {
        in_backing.push_back(e.path().filename().string());
    }
    std::sort(in_backing.begin(), in_backing.end());
    EXPECT_EQ(in_backing, names);
#endif
}

// A link under one object's name that leads to the file of an object
// written before: that object is refused, the file keeps the first mesh and
// the others go on.
TEST(E2EAllObjects, ALinkOntoTheFileOfAnEarlierObjectIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    dir.write("scene.asc", triangle("A", 10) + triangle("B", 20) + triangle("C", 30));
    ASSERT_EQ(::symlink("scene-A.qmx", dir.file("out/scene-C.qmx").c_str()), 0);
    const ProcessResult r =
        run_polyfold({"--all", "--no-normals", "-o", "out", "scene.asc"}, dir.path(), "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string refusal =
        "ERROR: File out/scene-C.qmx already holds object A of this run; it is left as it is!";
    // The transcript wraps the line at 80 columns; standard error has it whole.
    EXPECT_EQ(r.err, refusal + "\n2 of 3 objects converted; 1 failed\n");
    const std::size_t heading = r.out.find("\nObject 3 of 3: C\nERROR: File out/scene-C.qmx");
    EXPECT_NE(heading, std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n\n2 of 3 objects converted; 1 failed\n")) << r.out;
    EXPECT_EQ(header_name(dir.read("out/scene-A.qmx")), "A        ");
    EXPECT_EQ(header_name(dir.read("out/scene-B.qmx")), "B        ");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out/scene-C.qmx")));
}

}  // namespace
}  // namespace polyfold::e2e
