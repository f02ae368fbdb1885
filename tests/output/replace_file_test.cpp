#include "output/replace_file.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/interrupt.h"
#include "base/run_error.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;
namespace fs = std::filesystem;

// Bytes that show any piece out of place: 504 of them, the size of a box's
// mesh file.
std::string contents(std::size_t size = 504) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = static_cast<char>(static_cast<std::uint8_t>(i * 31 + i / 251));
    }
    return b;
}

void put(FileSink& sink, std::string_view bytes) {
    sink_put(sink, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The names in a folder below the test's folder, sorted.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

constexpr int kReplacedInput = 1;
constexpr int kUncaught = 250;
constexpr int kCannotDropPrivileges = 251;

// Replaces `target` with `bytes` and turns the outcome into a number: 0
// written, 1 the protected file would be replaced, otherwise the runtime
// error's status.
int replace_status(const std::string& target, std::string_view bytes,
                   const std::string& protected_path = "") {
    try {
        return replace_file(target, protected_path, [&](FileSink& sink) { put(sink, bytes); }) ==
                       ReplaceResult::written
                   ? 0
                   : kReplacedInput;
    } catch (const RuntimeError& e) {
        return e.status;
    }
}

struct ChildLimits {
    bool unprivileged = false;              // run as user and group 65534
    std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE, with SIGXFSZ ignored
};

// Runs `body` in a child process and gives back the number it returned. As
// root, permissions do not apply, so the permission cases drop to the
// unprivileged user 65534 first; a file-size limit stays within the child.
int in_child(const ChildLimits& limits, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limits.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0) {
                ::_exit(kCannotDropPrivileges);
            }
        }
        if (limits.file_size_limit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{*limits.file_size_limit, *limits.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        int rc = kUncaught;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(ReplaceFile, NewFileTakesTheUmask) {
    TempDir dir;
    const mode_t old_mask = ::umask(027);
    const int status = replace_status(dir.file("mesh.qmx"), contents());
    ::umask(old_mask);
    ASSERT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("mesh.qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.read("mesh.qmx"), contents());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"mesh.qmx"}));
}

// Pieces of every size, some larger than the buffer, arrive in order and
// complete.
TEST(ReplaceFile, ContentsLargerThanTheBufferArriveWhole) {
    TempDir dir;
    const std::string all = contents(300000);
    const std::vector<std::size_t> pieces = {0, 1, 7, 65535, 1, 150000, 4096, 3};
    ASSERT_EQ(replace_file(dir.file("big.qmx"), "",
                           [&](FileSink& sink) {
                               std::size_t at = 0;
                               for (const std::size_t n : pieces) {
                                   put(sink, std::string_view(all).substr(at, n));
                                   at += n;
                               }
                               put(sink, std::string_view(all).substr(at));
                           }),
              ReplaceResult::written);
    EXPECT_EQ(dir.read("big.qmx"), all);
}

TEST(ReplaceFile, ExistingFileIsReplacedKeepingItsMode) {
    TempDir dir;
    dir.write("box.qmx", "old");
    ::chmod(dir.file("box.qmx").c_str(), 0604);
    ASSERT_EQ(replace_status(dir.file("box.qmx"), contents()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("box.qmx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_size, 504);
    EXPECT_EQ(dir.read("box.qmx"), contents());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"box.qmx"}));
}

TEST(ReplaceFile, SymbolicLinkIsWrittenThrough) {
    TempDir dir;
    ::mkdir(dir.file("real").c_str(), 0777);
    dir.write("real/target", "old");
    ASSERT_EQ(::symlink("real/target", dir.file("link.qmx").c_str()), 0);
    ASSERT_EQ(replace_status(dir.file("link.qmx"), contents()), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("link.qmx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("real/target"), contents());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.qmx", "real"}));
}

// A link leads to the file that is replaced: a failure part way leaves that
// file as it was, and no temporary file beside the link or the file.
TEST(ReplaceFile, LinkedFileStaysWholeWhenTheDiskIsFull) {
    TempDir dir;
    ::mkdir(dir.file("real").c_str(), 0777);
    dir.write("real/target", "old");
    ASSERT_EQ(::symlink("real/target", dir.file("link.qmx").c_str()), 0);
    const int status = in_child({.unprivileged = false, .file_size_limit = 100},
                                [&] { return replace_status(dir.file("link.qmx"), contents()); });
    EXPECT_EQ(status, kStatusShortWrite);
    EXPECT_EQ(dir.read("real/target").value_or(""), "old");
    EXPECT_TRUE(fs::is_symlink(dir.file("link.qmx")));
    EXPECT_EQ(listing(dir.file("real")), (std::vector<std::string>{"target"}));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.qmx", "real"}));
}

// A link to a file not made yet, through a second link: the file is made
// where the chain ends, and both links stay.
TEST(ReplaceFile, LinkToAMissingFileMakesIt) {
    TempDir dir;
    ::mkdir(dir.file("real").c_str(), 0777);
    ASSERT_EQ(::symlink("new.qmx", dir.file("real/step").c_str()), 0);
    ASSERT_EQ(::symlink("real/step", dir.file("link.qmx").c_str()), 0);
    ASSERT_EQ(replace_status(dir.file("link.qmx"), contents()), 0);
    EXPECT_EQ(dir.read("real/new.qmx"), contents());
    EXPECT_TRUE(fs::is_symlink(dir.file("link.qmx")));
    EXPECT_TRUE(fs::is_symlink(dir.file("real/step")));
    EXPECT_EQ(listing(dir.file("real")), (std::vector<std::string>{"new.qmx", "step"}));
}

// In a sticky folder that anyone may write, a link that belongs neither to
// the user nor to the folder's owner is not followed, even by root: another
// user cannot aim the write at a file of root's.
TEST(ReplaceFile, ForeignLinkInAStickyFolderIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the link to another user";
    }
    TempDir dir;
    dir.write("precious", "old");
    const std::string shared = dir.file("shared");
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 01777);
    const std::string link = shared + "/box.qmx";
    ASSERT_EQ(::symlink(dir.file("precious").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    EXPECT_EQ(replace_status(link, contents()), EACCES);
    EXPECT_EQ(dir.read("precious").value_or(""), "old");
    EXPECT_TRUE(fs::is_symlink(link));

    // The user's own link there is followed.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    EXPECT_EQ(replace_status(link, contents()), 0);
    EXPECT_EQ(dir.read("precious"), contents());
}

// A file system without a free inode refuses the temporary file itself: a
// full disk like any other (101), and the old file stays.
TEST(ReplaceFile, NoFreeInodeIsAFullDisk) {
    TempDir dir;
    const std::string mount = dir.file("small");
    ::mkdir(mount.c_str(), 0777);
    // The root folder and box.qmx take the only two inodes.
    if (::geteuid() != 0 || std::system(("mount -t tmpfs -o size=64k,nr_inodes=2 polyfold-test " +
                                         mount + " 2>/dev/null")
                                            .c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    dir.write("small/box.qmx", "old");
    const int status = replace_status(dir.file("small/box.qmx"), contents());
    const std::vector<std::string> names = listing(mount);
    const std::string old = dir.read("small/box.qmx").value_or("");
    std::system(("umount " + mount).c_str());
    EXPECT_EQ(status, kStatusShortWrite);
    EXPECT_EQ(names, (std::vector<std::string>{"box.qmx"}));
    EXPECT_EQ(old, "old");
}

TEST(ReplaceFile, NeverReplacesTheProtectedFile) {
    struct Case {
        std::string label;
        std::function<void(const TempDir&)> make_target;  // mesh.qmx from the input "in.asc"
        int status;
    };
    const std::vector<Case> cases = {
        {"by name", [](const TempDir& d) { fs::rename(d.file("in.asc"), d.file("mesh.qmx")); },
         kReplacedInput},
        {"symbolic link",
         [](const TempDir& d) { fs::create_symlink("in.asc", d.file("mesh.qmx")); },
         kReplacedInput},
        {"hard link",
         [](const TempDir& d) { fs::create_hard_link(d.file("in.asc"), d.file("mesh.qmx")); },
         kReplacedInput},
        {"another file", [](const TempDir& d) { d.write("mesh.qmx", "old"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.write("in.asc", "*Tri-mesh scene");
        c.make_target(dir);
        const std::string input = dir.exists("in.asc") ? "in.asc" : "mesh.qmx";
        const std::vector<std::string> before = dir.names();
        EXPECT_EQ(replace_status(dir.file("mesh.qmx"), contents(), dir.file(input)), c.status);
        EXPECT_EQ(dir.read(input).value_or(""), "*Tri-mesh scene");
        EXPECT_EQ(dir.names(), before);
        if (c.status == 0) {
            EXPECT_EQ(dir.read("mesh.qmx"), contents());
        }
    }
}

// Permissions, as the unprivileged user 65534 in a folder of root's. What a
// plain create would refuse is refused with its error number (13): a file
// the user may not write, a new file in a folder the user may not write.
// What only the replacement through a temporary file meets is refused too,
// with the error number of the step that failed, rather than writing the
// old file in place where a failure would damage it: a writable file in a
// folder the user may not write (13), another user's writable file in a
// sticky folder (the rename's 1). Every refusal leaves all as it was.
TEST(ReplaceFile, PermissionsAsAnUnprivilegedUser) {
    struct Case {
        std::string label;
        mode_t dir_mode;
        std::optional<mode_t> existing_mode;  // box.qmx holding "old", or none
        int status;
    };
    const std::vector<Case> cases = {
        {"folder not writable", 0555, std::nullopt, 13},
        {"existing file read-only", 0777, 0444, 13},
        {"writable file in a folder not writable", 0555, 0666, 13},
        {"writable file of another user in a sticky folder", 01777, 0666, 1},
        {"new file in a sticky folder", 01777, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir(0777);  // user 65534 passes through it
        const std::string out = dir.file("out");
        const std::string target = dir.file("out/box.qmx");
        ::mkdir(out.c_str(), 0777);
        if (c.existing_mode) {
            dir.write("out/box.qmx", "old");
            ::chmod(target.c_str(), *c.existing_mode);
        }
        ::chmod(out.c_str(), c.dir_mode);
        const std::vector<std::string> before = listing(out);

        const int status = in_child({.unprivileged = true, .file_size_limit = std::nullopt},
                                    [&] { return replace_status(target, contents()); });
        ASSERT_NE(status, kCannotDropPrivileges) << "could not switch to user 65534";
        EXPECT_EQ(status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(listing(out), before);
            if (c.existing_mode) {
                EXPECT_EQ(dir.read("out/box.qmx").value_or(""), "old");
            }
            continue;
        }
        EXPECT_EQ(dir.read("out/box.qmx").value_or("").size(), 504u);
        EXPECT_EQ(listing(out), (std::vector<std::string>{"box.qmx"}));
    }
}

// The longest name a folder allows: "." + name + ".XXXXXX" would pass it, so
// the name in the temporary file is cut, and the old file is replaced
// through the temporary file all the same.
TEST(ReplaceFile, LongestNameStillGetsATemporaryFile) {
    TempDir dir;
    const std::string name(NAME_MAX, 'n');
    dir.write(name, "old");
    EXPECT_EQ(replace_status(dir.file(name), contents()), 0);
    EXPECT_EQ(dir.read(name), contents());
    EXPECT_EQ(dir.names().size(), 1u);
}

// A path so long that the temporary name beside it would pass the system's
// limit with the whole target name in it: the name is cut, and the file is
// written through the temporary file all the same.
TEST(ReplaceFile, PathAtTheLimitStillGetsATemporaryFile) {
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() + 201 + 20 < PATH_MAX) {
        folder += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << std::strerror(errno);
    }
    // The target fills the limit but for a few characters: "." + its name +
    // ".XXXXXX" would not fit.
    const std::size_t room = PATH_MAX - 1 - folder.size() - 1;  // characters left for the name
    const std::string target = folder + "/" + std::string(room - 7, 'b') + ".qmx";
    ASSERT_LT(target.size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(target.size() + 8, static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(replace_status(target, contents()), 0);
    EXPECT_EQ(dir.read(target.substr(dir.path().size() + 1)).value_or("").size(), 504u);
    EXPECT_EQ(listing(folder).size(), 1u);
}

// Ctrl-C while the file is written: the run ends as interrupted before the
// new file replaces the old one, and the temporary file is gone.
TEST(ReplaceFile, InterruptDuringTheWriteKeepsTheOldFile) {
    TempDir dir;
    dir.write("box.qmx", "old");
    interrupt_pending = 1;
    EXPECT_EQ(replace_status(dir.file("box.qmx"), contents()), kStatusInterrupted);
    EXPECT_EQ(interrupt_pending.load(), 0);
    EXPECT_EQ(dir.read("box.qmx").value_or(""), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"box.qmx"}));
}

// A failure of the caller's own while it fills the sink reaches the caller
// as it was, and the old file stays.
TEST(ReplaceFile, FailureWhileFillingKeepsTheOldFile) {
    TempDir dir;
    dir.write("box.qmx", "old");
    const std::string bytes = contents();
    try {
        replace_file(dir.file("box.qmx"), "", [&](FileSink& sink) {
            put(sink, bytes);
            throw_out_of_memory();
        });
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.status, kStatusOutOfMemory);
    }
    EXPECT_EQ(dir.read("box.qmx").value_or(""), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"box.qmx"}));
}

TEST(ReplaceFile, FullDiskIsStatus101AndLeavesNoTrace) {
    // A file-size limit stops the temporary file part way; whatever was there
    // before stays, and the temporary file is gone.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing box.qmx" : "no box.qmx");
        TempDir dir;
        if (existing) {
            dir.write("box.qmx", "old");
        }
        const std::vector<std::string> before = dir.names();
        const int status = in_child({.unprivileged = false, .file_size_limit = 100}, [&] {
            return replace_status(dir.file("box.qmx"), contents());
        });
        EXPECT_EQ(status, kStatusShortWrite);
        EXPECT_EQ(dir.names(), before);
        if (existing) {
            EXPECT_EQ(dir.read("box.qmx").value_or(""), "old");
        }
    }

    // A link to a full device is written in place and stays a link.
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/full";
    }
    TempDir dir;
    ASSERT_EQ(::symlink("/dev/full", dir.file("box.qmx").c_str()), 0);
    EXPECT_EQ(replace_status(dir.file("box.qmx"), contents()), kStatusShortWrite);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"box.qmx"}));
    EXPECT_TRUE(fs::is_symlink(dir.file("box.qmx")));
}

// Everything that arrives at `fd` until every writer has closed it.
std::string read_to_end(int fd) {
    std::string got;
    char piece[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, piece, sizeof piece)) > 0) {
        got.append(piece, static_cast<std::size_t>(n));
    }
    return got;
}

// A descriptor of this process named as /dev/fd/N or /proc/self/fd/N
// (/dev/stdout is /dev/fd/1), or through a link to such a name: for a pipe
// or a socket the kernel's link holds a text that is no path ("pipe:[N]",
// "socket:[N]"). The pipe or socket itself is written, and nothing is made
// anywhere.
TEST(ReplaceFile, DescriptorOfAPipeOrASocketIsWrittenInPlace) {
    struct Case {
        std::string label;
        bool socket;
        std::function<std::string(const TempDir&, int fd)> name;
    };
    const auto dev_fd = [](const TempDir&, int fd) { return "/dev/fd/" + std::to_string(fd); };
    const auto proc_fd = [](const TempDir&, int fd) {
        return "/proc/self/fd/" + std::to_string(fd);
    };
    const auto linked = [](const TempDir& d, int fd) {
        fs::create_symlink("/dev/fd/" + std::to_string(fd), d.file("out.qmx"));
        return d.file("out.qmx");
    };
    const std::vector<Case> cases = {
        {"pipe as /dev/fd/N", false, dev_fd},        {"socket as /dev/fd/N", true, dev_fd},
        {"pipe as /proc/self/fd/N", false, proc_fd}, {"socket as /proc/self/fd/N", true, proc_fd},
        {"pipe through a link", false, linked},      {"socket through a link", true, linked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        int ends[2];
        ASSERT_EQ(c.socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                           : ::pipe2(ends, O_CLOEXEC),
                  0);
        const std::string name = c.name(dir, ends[1]);
        const std::vector<std::string> before = dir.names();
        const int status = replace_status(name, contents());  // fits in the pipe's buffer
        ::close(ends[1]);
        const std::string got = read_to_end(ends[0]);
        ::close(ends[0]);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(got == contents()) << got.size() << " bytes arrived";
        EXPECT_EQ(dir.names(), before);
    }

    // A pipe whose reading end is closed opens through its /dev/fd name
    // without a wait, and the write fails as for any pipe whose reader has
    // gone (SIGPIPE ignored, as the programs do).
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const int status = in_child({}, [&] {
        ::signal(SIGPIPE, SIG_IGN);
        ::alarm(5);
        return replace_status("/dev/fd/" + std::to_string(ends[1]), contents());
    });
    ::close(ends[1]);
    EXPECT_EQ(status, EPIPE);
}

// A socket file that no descriptor of this process is open on cannot be
// opened by its name: the system's error number, and it stays.
TEST(ReplaceFile, SocketFileOfNobodyHereIsRefused) {
    TempDir dir;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir.file("box.qmx");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(replace_status(path, contents()), ENXIO);
    ::close(listener);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// A named pipe that nothing reads: opening it for writing would wait for a
// reader for ever. It is refused at once with a status of its own, and the
// pipe stays. (The child is killed by its alarm if it waits; the end-to-end
// tests show the report's line.)
TEST(ReplaceFile, PipeThatNothingReadsIsRefusedAtOnce) {
    struct Case {
        std::string label;
        std::function<std::string(const TempDir&)> make;  // gives the target
    };
    const std::vector<Case> cases = {
        {"named pipe",
         [](const TempDir& d) {
             ::mkfifo(d.file("box.qmx").c_str(), 0600);
             return d.file("box.qmx");
         }},
        {"link to a named pipe",
         [](const TempDir& d) {
             ::mkfifo(d.file("fifo").c_str(), 0600);
             fs::create_symlink("fifo", d.file("box.qmx"));
             return d.file("box.qmx");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string target = c.make(dir);
        const std::vector<std::string> before = dir.names();
        const int status = in_child({}, [&] {
            ::alarm(5);
            return replace_status(target, contents());
        });
        EXPECT_EQ(status, kStatusNoReader);
        EXPECT_EQ(dir.names(), before);
    }
}

// A descriptor on a file that has been removed: the kernel's link holds
// "<old path> (deleted)", which names no file. That file is written, in
// place; nothing is made under the link's text.
TEST(ReplaceFile, RemovedFileOpenHereIsWrittenInPlace) {
    TempDir dir;
    const std::string path = dir.write("gone.qmx", std::string(1000, 'o'));
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(replace_status("/dev/fd/" + std::to_string(fd), contents()), 0);
    std::string got(2000, '\0');
    const ssize_t n = ::pread(fd, got.data(), got.size(), 0);
    ::close(fd);
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    EXPECT_TRUE(got == contents()) << got.size() << " bytes in the file";
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace polyfold
