#include "base/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;

// An edit in place that keeps the size and then sets the modification time
// back (dd conv=notrunc, then touch -d) leaves the same inode, size and
// modification time; the change time, which nobody can set, still moves.
TEST(FileIdentity, AnEditInPlaceWithItsTimeSetBackIsAnotherIdentity) {
    TempDir dir;
    const std::string path = dir.write("scene.asc", "Vertex 0: X: 1 Y: 2 Z: 3\r\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FileIdentity before = identity_of(fd, path);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    support::wait_for_file_clock(dir, st.st_ctim);

    const int edit = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(edit, 0);
    ASSERT_EQ(::pwrite(edit, "9", 1, 13), 1);
    ::close(edit);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    const FileIdentity after = identity_of(fd, path);
    ::close(fd);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.modified_sec, before.modified_sec);
    EXPECT_EQ(after.modified_nsec, before.modified_nsec);
    EXPECT_NE(after, before);
}

// Reading the file moves none of it: an identity taken again without a
// change is the same.
TEST(FileIdentity, AFileReadButNotChangedKeepsItsIdentity) {
    TempDir dir;
    const std::string path = dir.write("scene.asc", "Named object: \"Box\"\r\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FileIdentity before = identity_of(fd, path);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    support::wait_for_file_clock(dir, st.st_ctim);
    char bytes[64];
    EXPECT_GT(::pread(fd, bytes, sizeof bytes, 0), 0);
    EXPECT_EQ(identity_of(fd, path), before);
    ::close(fd);
}

}  // namespace
}  // namespace polyfold
