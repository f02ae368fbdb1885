#include "asc/scene_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "asc/directory_scan.h"
#include "asc/mesh_reader.h"
#include "tests/support/pipeline.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::TempDir;

const std::string kScene =
    "Named object: \"Box\"\r\n"
    "Tri-mesh, Vertices: 3     Faces: 1\r\n"
    "Vertex list:\r\n"
    "Vertex 0: X: 1 Y: 2 Z: 3\r\n"
    "Vertex 1: X: 4 Y: 5 Z: 6\r\n"
    "Vertex 2: X: 7 Y: 8 Z: 9\r\n"
    "Face list:\r\n"
    "Face 0: A:0 B:1 C:2\r\n";

// Ways in which a scene file changes under a running conversion. Each keeps
// the file well-formed, so only its identity can tell.
struct Change {
    const char* what;
    std::function<void(const std::string& path)> make;
};

void replace_file(const std::string& path, const std::string& text) {
    const std::string fresh = path + ".new";
    std::ofstream(fresh, std::ios::binary) << text;
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
}

const Change kChanges[] = {
    {"untouched", [](const std::string&) {}},
    // An editor's save: a new file renamed over the old one (a new inode).
    {"replaced by an edited copy",
     [](const std::string& path) {
         std::string text = kScene;
         text.insert(0, std::string(40, '#') + "\r\n");
         replace_file(path, text);
     }},
    {"appended to",
     [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app) << "Named object: \"More\"\r\n";
     }},
    // The same size, the same inode: only the modification and change times
    // differ, since the fixture was dated back when it was written.
    {"rewritten in place at the same size",
     [](const std::string& path) {
         std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(static_cast<std::streamoff>(kScene.find("X: 1")));
         f << "X: 9";
     }},
};

bool is_untouched(const Change& c) {
    return std::string(c.what) == "untouched";
}

// The fixture, dated a day back, so that a rewrite in place moves its
// modification time even on a file system with a coarse clock; and its
// change time left behind by that clock, as a user's scene is, so that any
// change moves that too.
std::string write_scene(const TempDir& dir) {
    const std::string path = dir.write("scene.asc", kScene);
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 86400, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    support::wait_for_file_clock(dir, st.st_ctim);
    return path;
}

void scan(const std::string& path, ObjectDirectory& dir) {
    TextFile file;
    ASSERT_TRUE(open_text_file(file, path));
    ASSERT_TRUE(scan_directory(file, dir));
}

ConversionSettings settings_for(const std::string& path) {
    ConversionSettings settings;
    settings.input_path = path;
    return settings;
}

TEST(SceneIdentity, AChangeAfterTheScanIsCaughtByEveryLaterPass) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        TempDir temp;
        {
            SCOPED_TRACE("the mesh reader");
            const std::string path = write_scene(temp);
            ObjectDirectory dir;
            scan(path, dir);
            change.make(path);
            const MeshReadResult read = support::read_named_mesh("Box", dir, settings_for(path));
            if (is_untouched(change)) {
                EXPECT_EQ(read, MeshReadResult::complete);
                EXPECT_EQ(vertex_total(*dir.first), 3);
            } else {
                EXPECT_EQ(read, MeshReadResult::scene_changed);
                EXPECT_TRUE(dir.scanned_file_changed);
                EXPECT_EQ(vertex_total(*dir.first), 0) << "nothing is read from a changed file";
            }
            release_all(dir);
        }
    }
}

// An edit of the file while a pass reads it is caught when the pass has read
// its last: the scan compares with what it saw at its start, the mesh reader
// with the scan. The gauge redraw of the first record is the moment of the
// edit. A new file put in its place leaves the open one's bytes as they were,
// but takes its name away, which moves its change time: caught all the same.
TEST(SceneIdentity, AChangeDuringAPassIsCaughtAfterItsLastRead) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        TempDir temp;
        {
            SCOPED_TRACE("during the scan");
            const std::string path = write_scene(temp);
            ObjectDirectory dir;
            dir.on_change = [&] { change.make(path); };
            scan(path, dir);
            EXPECT_EQ(dir.scanned_file_changed, !is_untouched(change));
            release_all(dir);
        }
        {
            SCOPED_TRACE("during the mesh reader");
            const std::string path = write_scene(temp);
            ObjectDirectory dir;
            scan(path, dir);
            bool changed = false;
            dir.on_change = [&] {
                if (!changed) {
                    changed = true;
                    change.make(path);
                }
            };
            const MeshReadResult read = support::read_named_mesh("Box", dir, settings_for(path));
            EXPECT_EQ(read, is_untouched(change) ? MeshReadResult::complete
                                                 : MeshReadResult::scene_changed);
            release_all(dir);
        }
    }
}

}  // namespace
}  // namespace polyfold
