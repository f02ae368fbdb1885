/*
 * Runs assimp in a forked child and turns whatever becomes of it into a scene or one line of text.
 * The child sets its limits, loads the library, flattens the node tree and writes a tag byte and a
 * payload into a memory file shared with the parent. The parent reads that file only after the
 * child has ended, so neither side ever waits for the other to drain a pipe. The wait status is
 * judged before the bytes, since a child that ended badly may have left none or only some of them.
 */
#include "qmxtool/import_reader.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <type_traits>

#include "base/run_error.h"
#include "base/write_all.h"

namespace polyfold::qmxtool {

namespace {

// What the child leaves in the shared file ahead of its payload.
constexpr char kSceneFollows = 'S';
// The text behind this tag may be empty; the parent then supplies a message of its own.
constexpr char kErrorFollows = 'E';

// The child's exit statuses beyond 0.
constexpr int kChildOutOfMemory = 3;
constexpr int kChildWriteFailed = 4;
constexpr int kChildException = 5;

// Bounds the recursion of collect(): with the root at depth 0, nodes from depth 1001 on are left
// out without an error.
constexpr unsigned kDeepestNode = 1000;

// assimp is loaded by the reading child alone. Linked into qmxtool, its own
// start-up (static objects built before main, out of reach of any handler
// of ours) would end every command with an abort under a memory limit in a
// narrow band, and every command would pay for loading it.
struct Assimp {
    void* library = nullptr;
    // decltype takes the types from assimp's header without using the functions, so the linker
    // needs no symbol of the library.
    decltype(&aiImportFile) import_file = nullptr;
    decltype(&aiGetErrorString) error_string = nullptr;
    decltype(&aiGetPredefinedLogStream) predefined_log_stream = nullptr;
    decltype(&aiAttachLogStream) attach_log_stream = nullptr;
    decltype(&aiEnableVerboseLogging) enable_verbose_logging = nullptr;
};

// The library and its functions, or the reason why not.
std::string load_assimp(Assimp& a) {
    // RTLD_NOW resolves the library's functions here, so that a missing dependency is an error of
    // this call and not a crash in the middle of an import.
    a.library = dlopen(QMXTOOL_ASSIMP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (a.library == nullptr) {
        // dlerror() may return null, which must not be appended to a string.
        const char* why = dlerror();
        return std::string("assimp cannot be loaded: ") + (why != nullptr ? why : "");
    }
    // `function` is a reference to the member being filled, and the cast takes its target type
    // from it.
    const auto find = [&a](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(a.library, name));
        return function != nullptr;
    };
    if (!find(a.import_file, "aiImportFile") || !find(a.error_string, "aiGetErrorString") ||
        !find(a.predefined_log_stream, "aiGetPredefinedLogStream") ||
        !find(a.attach_log_stream, "aiAttachLogStream") ||
        !find(a.enable_verbose_logging, "aiEnableVerboseLogging")) {
        return "assimp " QMXTOOL_ASSIMP_LIBRARY " lacks a function of its C interface";
    }
    // The empty text means success; the caller tests for it before it uses the pointers.
    return "";
}

// Walks the tree depth first and appends one object per node that has meshes, a node ahead of its
// children, so the objects come out in tree order. `above` is applied to the node's vertices as it
// stands: the matrix of a child is multiplied on before the call for that child.
void collect(const aiScene& scene, const aiNode& node, const aiMatrix4x4& above,
             const std::string& path, unsigned depth, ImportScene& out) {
    if (depth > kDeepestNode) {
        return;
    }
    if (node.mNumMeshes > 0 && node.mMeshes != nullptr) {
        ImportObject object;
        object.node_name = node.mName.C_Str();
        object.path = path;
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const unsigned index = node.mMeshes[i];
            // A mesh index that leads nowhere costs only that part; the object is still added,
            // possibly with no parts.
            if (index >= scene.mNumMeshes || scene.mMeshes[index] == nullptr) {
                continue;
            }
            const aiMesh& mesh = *scene.mMeshes[index];
            ImportPart part;
            part.mesh_name = mesh.mName.C_Str();
            if (mesh.mVertices != nullptr) {
                part.positions.reserve(mesh.mNumVertices);
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    // The transformation is worked into the positions, so a mesh that two nodes
                    // share becomes two parts. Under a matrix that moves x by 10, (1, 2, 3) is
                    // stored as (11, 2, 3).
                    const aiVector3D p = above * mesh.mVertices[v];
                    part.positions.push_back({p.x, p.y, p.z});
                }
            }
            if (mesh.mFaces != nullptr) {
                for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                    const aiFace& face = mesh.mFaces[f];
                    // Triangulation leaves points and lines as they are, so faces of one or two
                    // indices still turn up here. The indices count from 0 within this part and
                    // are copied unchecked; decode_part() compares them with the number of
                    // vertices.
                    if (face.mNumIndices == 3 && face.mIndices != nullptr) {
                        part.triangles.push_back(
                            {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
                    } else {
                        ++part.other_faces;
                    }
                }
            }
            object.parts.push_back(std::move(part));
        }
        out.objects.push_back(std::move(object));
    }
    if (node.mChildren == nullptr) {
        return;
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        const aiNode* child = node.mChildren[i];
        if (child != nullptr) {
            // The child's own matrix stands on the right and so acts on a vertex first, then those
            // of its ancestors. The path grows by one name per level, as in "root/arm/hand".
            collect(scene, *child, above * child->mTransformation,
                    path + "/" + child->mName.C_Str(), depth + 1, out);
        }
    }
}

// Sets the soft and the hard limit alike, so that an unprivileged child cannot raise it again.
void limit(int resource, rlim_t value) {
    const rlimit l{value, value};
    setrlimit(resource, &l);
}

// The child: limits, assimp, the answer into `fd`. It never returns.
[[noreturn]] void read_as_child(const std::string& path, const ReaderLimits& limits, int fd) {
    // The kernel kills the child when the parent dies, so an interrupted command leaves no reader
    // running on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The child ends by the signal itself, whatever handlers the parent (or
    // a sanitizer's runtime) has, so that the parent sees how it ended.
    for (const int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        std::signal(sig, SIG_DFL);
    }
    // Done before assimp is loaded, so that anything its start-up prints is silenced too.
    if (!limits.verbose) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
        }
    }
    // A crash on a damaged file is an expected outcome here and should leave no core file behind.
    limit(RLIMIT_CORE, 0);
    // The soft limit sends SIGXCPU, which signal_problem() can tell from a crash; the hard limit a
    // second later sends SIGKILL. With 60 seconds these come at 60 and 61.
    const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds),
                     static_cast<rlim_t>(limits.cpu_seconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef POLYFOLD_SANITIZED
    // The cast comes before the shift because the bytes outgrow 32 bits: 4096 MiB is 4294967296.
    // An allocation beyond the limit fails, which operator new reports as std::bad_alloc.
    limit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_mib) << 20);
#endif
    int status = 0;
    try {
        Assimp assimp;
        const std::string unloaded = load_assimp(assimp);
        const aiScene* scene = nullptr;
        if (unloaded.empty()) {
            if (limits.verbose) {
                aiLogStream stream =
                    assimp.predefined_log_stream(aiDefaultLogStream_STDERR, nullptr);
                assimp.attach_log_stream(&stream);
                assimp.enable_verbose_logging(AI_TRUE);
            }
            // The scene is not released: the process ends soon after, and its memory with it.
            scene = assimp.import_file(path.c_str(), aiProcess_Triangulate);
        }
        std::string answer;
        if (!unloaded.empty()) {
            answer = kErrorFollows;
            answer += unloaded;
        } else if (scene == nullptr || scene->mRootNode == nullptr) {
            answer = kErrorFollows;
            answer += scene == nullptr ? assimp.error_string() : "the file holds no nodes";
        } else {
            ImportScene out;
            collect(*scene, *scene->mRootNode, aiMatrix4x4(), scene->mRootNode->mName.C_Str(), 0,
                    out);
            answer = kSceneFollows;
            answer += encode_scene(out);
        }
        // The answer is complete in memory before its first byte is written, so running out of
        // memory while building it leaves the file empty.
        if (write_all(fd, answer.data(), answer.size()) != 0) {
            status = kChildWriteFailed;
        }
    } catch (const std::bad_alloc&) {
        status = kChildOutOfMemory;
    } catch (...) {
        // No exception may leave this function, or the child would unwind into its copy of the
        // parent's callers and carry on as a second qmxtool.
        status = kChildException;
    }
    // _exit() skips the exit handlers and the flushing of stdio buffers that the child has
    // inherited from the parent.
    _exit(status);
}

// Expects the writer to have ended, as the size is asked for once, at the start.
std::string read_answer(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        throw_os_error(errno, "reading the answer of the import's reader");
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The file offset is shared across fork() and stands behind the child's last write, so a
        // plain read() would find nothing; pread() names its own offset.
        const ssize_t n =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw_os_error(errno, "reading the answer of the import's reader");
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes that were not filled if the file ended early.
    bytes.resize(done);
    return bytes;
}

// The monotonic clock does not jump when the time of day is set. The nanosecond part may be
// negative: from 1.9 s to 3.1 s is 2 - 0.8 = 1.2.
double seconds_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) +
           static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for the child, for at most `wall_seconds`; kills it after that.
// The wait status, or nothing when it was killed for taking too long.
std::optional<int> wait_for(pid_t pid, double wall_seconds) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs, and the loop goes on to the
        // deadline and the pause.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return status;
        }
        if (done < 0 && errno != EINTR) {
            throw_os_error(errno, "waiting for the import's reader");
        }
        if (seconds_since(start) > wall_seconds) {
            // The blocking wait after the kill reaps the child, so no zombie stays and nobody
            // writes to the shared file any more. A child that ends between the last poll and the
            // kill still counts as too slow.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
}

// SIGXCPU points to one limit, but SIGKILL may come from the hard CPU limit or from a system short
// of memory, so its text names both.
std::string signal_problem(int sig, const ReaderLimits& limits) {
    if (sig == SIGXCPU) {
        return "reading it took more than " + std::to_string(limits.cpu_seconds) +
               " s of CPU time (--cpu-limit); the file may be damaged";
    }
    if (sig == SIGKILL) {
        return "the reader (assimp) was killed: it ran out of CPU time (--cpu-limit " +
               std::to_string(limits.cpu_seconds) + ") or of memory (--memory-limit " +
               std::to_string(limits.memory_mib) + ")";
    }
    return std::string("the reader (assimp) crashed on it: signal ") + std::to_string(sig) + ", " +
           strsignal(sig) + "; the file may be damaged";
}

}  // namespace

// Failures of the parent's own system calls are thrown; whatever goes wrong with the file or in
// the child comes back as `problem`.
SceneReading read_scene_in_child(const std::string& path, const ReaderLimits& limits) {
    SceneReading result;
    // The file has no name in the file system and vanishes with its last descriptor. The child
    // inherits the descriptor, as MFD_CLOEXEC closes it only on exec.
    const int fd = memfd_create("qmxtool-import", MFD_CLOEXEC);
    if (fd < 0) {
        throw_os_error(errno, "making room for the import's reader");
    }
    // Output still buffered would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        // Kept because close() may change errno.
        const int err = errno;
        close(fd);
        throw_os_error(err, "starting the import's reader");
    }
    if (pid == 0) {
        read_as_child(path, limits, fd);
    }
    // A child that sleeps or waits for the disk uses no CPU time, so a wall-clock limit is needed
    // as well: 2 * 60 + 5 = 125 s by default.
    const std::optional<int> status = wait_for(pid, 2.0 * limits.cpu_seconds + 5.0);
    std::string answer;
    try {
        answer = read_answer(fd);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    // The order matters: WEXITSTATUS means something only once a signal is ruled out, and the
    // answer counts only after exit status 0.
    if (!status) {
        result.problem = "reading it took more than " + std::to_string(2 * limits.cpu_seconds + 5) +
                         " s; the file may be damaged";
    } else if (WIFSIGNALED(*status)) {
        result.problem = signal_problem(WTERMSIG(*status), limits);
    } else if (WEXITSTATUS(*status) == kChildOutOfMemory) {
        result.problem = "reading it needs more than " + std::to_string(limits.memory_mib) +
                         " MiB of memory (--memory-limit)";
    } else if (WEXITSTATUS(*status) != 0) {
        result.problem = "the reader (assimp) failed on it with exit status " +
                         std::to_string(WEXITSTATUS(*status));
    } else if (answer.empty()) {
        result.problem = "the reader (assimp) gave no answer";
    } else if (answer[0] == kErrorFollows) {
        result.problem = answer.substr(1);
        if (result.problem.empty()) {
            result.problem = "assimp cannot read it";
        }
    } else if (answer[0] != kSceneFollows) {
        result.problem = "the reader's answer has no scene in it";
    } else {
        // Leaves out the tag byte. The view points into `answer`, which outlives the call.
        DecodedScene decoded = decode_scene(std::string_view(answer).substr(1));
        result.scene = std::move(decoded.scene);
        result.problem = std::move(decoded.problem);
    }
    return result;
}

}  // namespace polyfold::qmxtool
