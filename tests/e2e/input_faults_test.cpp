// Scene files that cannot be converted as they stand: an input that is no
// regular file (in every mode), an object larger than a mesh file holds,
// lists that disagree with their declared counts, and a file edited while
// the program reads it. Each run ends with one error line naming the file,
// status 1, and an older mesh left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

const std::string kOlderMesh = "an older mesh";

// Runs polyfold on scene.asc in `dir` with a pipe for standard input; a shell
// waits until the name prompt is shown, runs `edit` in the folder, and then
// answers `answer`. The transcript is left in the folder's file "out".
ProcessResult run_with_edit_at_prompt(const TempDir& dir, const std::string& edit,
                                      const std::string& answer) {
    const std::string script =
        "touch -d @946684800 scene.asc; "  // dated back: an edit in place moves its time
        "{ i=0; until grep -q 'Enter object name' out 2>/dev/null || [ $i -ge 1000 ]; do "
        "sleep 0.01; i=$((i+1)); done; " +
        edit + "; printf " + shell_quote(answer) + "; } | " + shell_quote(polyfold_binary()) +
        " scene.asc > out";
    ProcessOptions options;
    options.dir = dir.path();
    return run_process({"sh", "-c", script}, options);
}

// Writes `bytes` into the named pipe `path` from a child process, as a
// producer would; ended and reaped when the test is done with it.
class PipeWriter {
  public:
    PipeWriter(const std::string& path, const std::string& bytes) {
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            std::size_t done = 0;
            while (fd >= 0 && done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            _exit(0);
        }
    }
    ~PipeWriter() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

  private:
    pid_t pid_ = -1;
};

// A unix socket bound at `path`, closed when the test is done with it.
class BoundSocket {
  public:
    explicit BoundSocket(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof address.sun_path) {
            return;
        }
        path.copy(address.sun_path, path.size());
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return bound_; }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

// The scene is read in several passes, so an input that can be read only
// once (a pipe), never ends (a device) or cannot be read at all (a socket)
// is refused before anything is read, in every mode: the conversion right
// behind the "Converting file" line, with no memory line; --list with the
// same line on standard error and nothing on standard output.
TEST(E2EInputFaults, AnInputThatIsNoRegularFileIsRefusedAtOnceInEveryMode) {
    struct Case {
        const char* what;
        std::string path;  // as typed
        bool pipe_on_stdin = false;
    };
    const Case cases[] = {
        {"a named pipe whose writer sends the sample scene", "scene.asc"},
        {"standard input as a pipe", "/dev/stdin", true},
        {"a device that never ends", "/dev/zero"},
        {"a device that is always empty", "/dev/null"},
        {"a bound unix socket", "scene.sock"},
    };
    struct Mode {
        const char* what;
        std::vector<std::string> options;
        bool list = false;
    };
    const Mode modes[] = {
        {"the dialogue", {}},
        {"--all", {"--all"}},
        {"--list", {"--list"}, true},
        {"--lenient --list", {"--lenient", "--list"}, true},
    };
    for (const Mode& m : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.what) + ": " + c.what);
            TempDir dir;
            copy_sample(dir, "sample.asc");
            const std::string scene = dir.read("sample.asc").value_or("");
            dir.write("scene.qmx", kOlderMesh);
            ProcessOptions options;
            options.dir = dir.path();
            options.timeout_ms = 3000;  // a run that waits for the pipe again never ends
            options.input = c.pipe_on_stdin ? scene : "Box01\ny";
            std::optional<PipeWriter> writer;
            if (c.path == "scene.asc") {
                ASSERT_EQ(::mkfifo(dir.file("scene.asc").c_str(), 0600), 0);
                writer.emplace(dir.file("scene.asc"), scene);
            }
            std::optional<BoundSocket> socket;
            if (c.path == "scene.sock") {
                socket.emplace(dir.file(c.path));
                ASSERT_TRUE(socket->bound());
            }
            std::vector<std::string> argv{polyfold_binary()};
            argv.insert(argv.end(), m.options.begin(), m.options.end());
            argv.push_back(c.path);
            const ProcessResult r = run_process(argv, options);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 1);
            const std::string refusal =
                "ERROR: File " + c.path + " must be a regular file: it is read more than once!\n";
            EXPECT_EQ(r.err, refusal);  // the copy, or --list's only line
            if (m.list) {
                EXPECT_EQ(r.out, "");
            } else {
                EXPECT_TRUE(r.out.ends_with(opening_lines(c.path) + refusal)) << r.out;
            }
            const std::string mesh = dir.read("scene.qmx").value_or("");
            EXPECT_TRUE(mesh == kOlderMesh) << "scene.qmx now holds " << mesh.size() << " bytes";
        }
    }
}

// An object of `vertices` vertex lines and `faces` face lines, its
// Tri-mesh line declaring just as many.
std::string object_of(const std::string& name, int vertices, int faces) {
    std::string text = "Named object: \"" + name +
                       "\"\r\nTri-mesh, Vertices: " + std::to_string(vertices) +
                       "     Faces: " + std::to_string(faces) + "\r\nVertex list:\r\n";
    for (int v = 0; v < vertices; ++v) {
        text += "Vertex " + std::to_string(v) + ": X: " + std::to_string(v % 265) +
                " Y: " + std::to_string(v / 265) + " Z: 0\r\n";
    }
    text += "Face list:\r\n";
    for (int f = 0; f < faces; ++f) {
        text += "Face " + std::to_string(f) + ": A:0 B:1 C:2\r\n";
    }
    return text;
}

// The counts of a .qmx file are 16-bit: the table shows the low 16 bits of a
// larger declared count, as it always has, but converting such an object is
// refused before anything is read.
TEST(E2EInputFaults, AnObjectDeclaringMoreThanAMeshFileHoldsIsNotConverted) {
    struct Case {
        std::string name;
        int vertices, faces;
        std::string table_row;  // the counts as the table shows them
        std::string error;
    };
    const Case cases[] = {
        {"Grid", 265 * 265, 2,
         "| Grid              | 4689               | 2                 | NO              |",
         "ERROR: Object Grid declares 70225 vertices; a .qmx file holds at most 65535!"},
        {"Strip", 3, 70000,
         "| Strip             | 3                  | 4464              | NO              |",
         "ERROR: Object Strip declares 70000 faces; a .qmx file holds at most 65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("scene.asc", object_of(c.name, c.vertices, c.faces));
        dir.write("scene.qmx", kOlderMesh);
        const ProcessResult r = run_polyfold({"scene.asc"}, dir.path(), c.name + "\nn");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error + "\n");  // the copy
        EXPECT_NE(r.out.find("\n" + c.table_row + "\n"), std::string::npos) << r.out;
        EXPECT_TRUE(r.out.ends_with("Create normals? (Y/N) N\n\n" + c.error + "\n")) << r.out;
        const std::string mesh = dir.read("scene.qmx").value_or("");
        EXPECT_TRUE(mesh == kOlderMesh) << "scene.qmx now holds " << mesh.size() << " bytes";
    }
}

// The sample scene with the first line that starts with `line` (its CR LF
// included) repeated, or removed.
std::string sample_with_line(const std::string& line, bool repeat) {
    TempDir dir;
    copy_sample(dir);
    std::string scene = dir.read("scene.asc").value_or("");
    const std::size_t at = scene.find(line);
    const std::size_t end = scene.find("\r\n", at) + 2;
    if (repeat) {
        scene.insert(end, scene.substr(at, end - at));
    } else {
        scene.erase(at, end - at);
    }
    return scene;
}

// A mesh file's header holds the declared counts and its arrays the records
// read, so the two must agree: a list longer or shorter than its declared
// count is reported, with both numbers, once the object has been read.
TEST(E2EInputFaults, ListsThatDisagreeWithTheirDeclaredCountsAreNotConverted) {
    struct Case {
        const char* what;
        std::string scene;
        std::string object;
        std::string error;
    };
    const Case cases[] = {
        {"a vertex line repeated", sample_with_line("Vertex 3:  X: 110", true), "Box01",
         "ERROR: Object Box01 declares 8 vertices but lists 9!"},
        {"a vertex line missing", sample_with_line("Vertex 3:  X: 110", false), "Box01",
         "ERROR: Object Box01 declares 8 vertices but lists 7!"},
        {"a face line repeated", sample_with_line("Face 5:    A:0", true), "Box01",
         "ERROR: Object Box01 declares 12 faces but lists 13!"},
        {"a face line missing", sample_with_line("Face 5:    A:0", false), "Box01",
         "ERROR: Object Box01 declares 12 faces but lists 11!"},
        {"a vertex line without its number before the only one",
         "Named object: \"T\"\r\nTri-mesh, Vertices: 1 Faces: 1\r\nVertex list:\r\n"
         "X: 5 Y: 5 Z: 5\r\nVertex 0: X: 1 Y: 2 Z: 3\r\nFace 0: A:0 B:0 C:0\r\n",
         "T", "ERROR: Object T declares 1 vertex but lists 2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("scene.asc", c.scene);
        dir.write("scene.qmx", kOlderMesh);
        const ProcessResult r = run_polyfold({"scene.asc"}, dir.path(), c.object + "\ny");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error + "\n");  // the copy
        EXPECT_TRUE(r.out.ends_with(
            "Create normals? (Y/N) Y\n\nReading vertices and faces... done\n" + c.error + "\n"))
            << r.out;
        const std::string mesh = dir.read("scene.qmx").value_or("");
        EXPECT_TRUE(mesh == kOlderMesh) << "scene.qmx now holds " << mesh.size() << " bytes";
    }
}

TEST(E2EInputFaults, ASceneEditedWhileThePromptWaitsIsNotConverted) {
    struct Case {
        const char* what;
        std::string edit;
    };
    const std::string rewrite_in_place =
        "printf 9 | dd of=scene.asc bs=1 seek=$(grep -bo 'X: 0.000000' scene.asc | cut -d: -f1 "
        "| head -n1 | awk '{print $1 + 3}') conv=notrunc 2>/dev/null";
    const Case cases[] = {
        // A longer first line moves every object: read at the old offsets,
        // Pyramid got vertices of Front Wall.
        {"replaced by a copy with a longer first line",
         "sed -i \"1s/\\r\\$/ $(printf '#%.0s' $(seq 500))\\r/\" scene.asc"},
        {"appended to", "printf 'Named object: \"Late\"\\r\\n' >> scene.asc"},
        {"rewritten in place at the same size", rewrite_in_place},
        // The size and the modification time as they were: only the change
        // time, which nobody can set, tells. The pause lets the file
        // system's coarse clock pass the time the scene was dated at.
        {"rewritten in place at the same size, its time set back",
         "sleep 0.05; " + rewrite_in_place + "; touch -d @946684800 scene.asc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        copy_sample(dir);
        dir.write("scene.qmx", kOlderMesh);
        const ProcessResult r = run_with_edit_at_prompt(dir, c.edit, "Pyramid\nn");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ERROR: File scene.asc was changed while polyfold was reading it!\n");
        const std::string out = dir.read("out").value_or("");
        EXPECT_TRUE(
            out.ends_with("Create normals? (Y/N) N\n\n"
                          "Reading vertices and faces...\n"
                          "ERROR: File scene.asc was changed while polyfold was "
                          "reading it!\n"))
            << out;
        const std::string mesh = dir.read("scene.qmx").value_or("");
        EXPECT_TRUE(mesh == kOlderMesh) << "scene.qmx now holds " << mesh.size() << " bytes";
    }
}

}  // namespace
}  // namespace polyfold::e2e
