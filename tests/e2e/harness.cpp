#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/qmx/round_trip.h"

extern char** environ;

namespace polyfold::e2e {

namespace fs = std::filesystem;

std::string polyfold_binary() {
    return POLYFOLD_BINARY;
}

std::string sample_scene_path() {
    return std::string(POLYFOLD_SOURCE_DIR) + "/examples/scene.asc";
}

// ---------------------------------------------------------------------------

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "polyfold-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // Every mesh file a test made here reads back through the .qmx reader.
    polyfold::testing::expect_mesh_files_read_back(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file(name));
    }
}

void ScratchDir::copy_sample(const std::string& name) const {
    fs::copy_file(sample_scene_path(), file(name), fs::copy_options::overwrite_existing);
}

std::optional<std::string> ScratchDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ScratchDir::exists(const std::string& name) const {
    return fs::exists(file(name));
}

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// ---------------------------------------------------------------------------

namespace {

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Environment for children: UTF-8 glyphs, and never the tmux of whoever
// runs the tests.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=") ||
            entry.starts_with("LC_ALL=") || entry.starts_with("LANG=")) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    env.emplace_back("LANG=C.UTF-8");
    return env;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    static const bool pipe_signal_ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the tests
        return true;
    }();
    (void)pipe_signal_ignored;

    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> env_strings = child_environment();
    std::vector<char*> env;
    for (std::string& e : env_strings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // The child starts with the dispositions a shell would give it, not
        // with what some test in this process has set.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        if (chdir(options.dir.c_str()) != 0) {
            _exit(126);
        }
        if (options.address_space_limit != 0) {
            const struct rlimit limit { options.address_space_limit, options.address_space_limit };
            if (setrlimit(RLIMIT_AS, &limit) != 0) {
                _exit(126);
            }
        }
        if (options.file_size_limit != 0) {
            const struct rlimit limit { options.file_size_limit, options.file_size_limit };
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    fcntl(in_fd, F_SETFL, O_NONBLOCK);

    ProcessResult result;
    std::size_t written = 0;
    if (options.input.empty()) {
        close_fd(in_fd);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    while (out_fd >= 0 || err_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        struct pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_fd : err_fd;
            if (fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close_fd(fd);
                }
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n =
                ::write(in_fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
                close_fd(in_fd);
            }
        }
    }
    close_fd(in_fd);
    close_fd(out_fd);
    close_fd(err_fd);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

ProcessResult run_polyfold(const std::vector<std::string>& args, const std::string& dir,
                           const std::string& input, std::uint64_t address_space_limit) {
    std::vector<std::string> argv{polyfold_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir;
    options.input = input;
    options.address_space_limit = address_space_limit;
    return run_process(argv, options);
}

// ---------------------------------------------------------------------------

PaneCapture PaneCapture::parse(const std::string& escaped) {
    PaneCapture capture;
    bool bold = false;  // tmux carries attributes from one captured line to the next
    std::vector<Cell> row;
    for (std::size_t i = 0; i < escaped.size();) {
        const auto b = static_cast<unsigned char>(escaped[i]);
        if (b == '\n') {
            capture.rows_.push_back(std::move(row));
            row.clear();
            ++i;
        } else if (b == 0x1b && i + 1 < escaped.size() && escaped[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < escaped.size() && (escaped[end] < 0x40 || escaped[end] > 0x7e)) {
                ++end;
            }
            if (end < escaped.size() && escaped[end] == 'm') {
                std::stringstream params(escaped.substr(i + 2, end - i - 2));
                std::string p;
                bool any = false;
                while (std::getline(params, p, ';')) {
                    any = true;
                    if (p.empty() || p == "0" || p == "22") {
                        bold = false;
                    } else if (p == "1") {
                        bold = true;
                    }
                }
                if (!any) {
                    bold = false;
                }
            }
            i = end + 1;
        } else if (b == 0x1b) {
            i += 2;  // another escape: no glyph
        } else {
            std::size_t len = 1;
            if ((b & 0xE0) == 0xC0) {
                len = 2;
            } else if ((b & 0xF0) == 0xE0) {
                len = 3;
            } else if ((b & 0xF8) == 0xF0) {
                len = 4;
            }
            row.push_back(Cell{escaped.substr(i, len), bold});
            i += len;
        }
    }
    if (!row.empty()) {
        capture.rows_.push_back(std::move(row));
    }
    return capture;
}

std::string PaneCapture::row(int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) {
        return "";
    }
    std::string text;
    for (const Cell& cell : rows_[static_cast<std::size_t>(row - 1)]) {
        text += cell.glyph;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::pair<int, std::string>> PaneCapture::bold_runs(int row) const {
    std::vector<std::pair<int, std::string>> runs;
    if (row < 1 || row > static_cast<int>(rows_.size())) {
        return runs;
    }
    const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    for (std::size_t col = 0; col < cells.size(); ++col) {
        if (!cells[col].bold) {
            continue;
        }
        if (col == 0 || !cells[col - 1].bold) {
            runs.emplace_back(static_cast<int>(col) + 1, "");
        }
        runs.back().second += cells[col].glyph;
    }
    return runs;
}

bool PaneCapture::bold_at(int col, int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) {
        return false;
    }
    const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    return col >= 1 && col <= static_cast<int>(cells.size()) &&
           cells[static_cast<std::size_t>(col - 1)].bold;
}

std::string PaneCapture::dump() const {
    std::string text;
    for (int r = 1; r <= static_cast<int>(rows_.size()); ++r) {
        text += (r < 10 ? " " : "") + std::to_string(r) + "|" + row(r) + "\n";
    }
    return text;
}

// ---------------------------------------------------------------------------

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

namespace {

std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "polyfold-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

const char* const kStatusFile = ".e2e-status";
const char* const kModesFile = ".e2e-stty";

}  // namespace

bool TerminalRun::tmux_available() {
    ProcessOptions options;
    options.timeout_ms = 5000;
    const ProcessResult r = run_process({"tmux", "-V"}, options);
    return r.status == 0;
}

TerminalRun::TerminalRun(const ScratchDir& dir, const std::vector<std::string>& args,
                         const PaneOptions& pane)
    : dir_(dir), socket_(unique_socket_name()) {
    // No status line, so the pane has all 25 rows.
    dir_.write(".e2e-tmux.conf", "set -g status off\n");
    std::string command = "trap : INT; " + pane.shell_setup;
    command += shell_quote(polyfold_binary());
    for (const std::string& a : args) {
        command += " " + shell_quote(a);
    }
    if (!pane.output_file.empty()) {
        command += " > " + shell_quote(pane.output_file);
    }
    // The status goes to a temporary name first, so a reader never sees half of it.
    command += "; echo $? > .e2e-status.tmp; stty -a > " + std::string(kModesFile) +
               "; mv .e2e-status.tmp " + kStatusFile + "; exec sleep 100000";
    bool ok = false;
    tmux({"-f", dir_.file(".e2e-tmux.conf"), "new-session", "-d", "-s", "e2e", "-x",
          std::to_string(pane.columns), "-y", "25", "-c", dir_.path(), command},
         &ok);
    if (!ok) {
        return;
    }
    const std::string info =
        tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty} #{socket_path}"}, &ok);
    std::istringstream fields(info);
    fields >> pane_tty_ >> socket_path_;
    started_ = ok && !pane_tty_.empty();
}

TerminalRun::~TerminalRun() {
    tmux({"kill-server"});
    if (!socket_path_.empty()) {
        ::unlink(socket_path_.c_str());  // the server leaves its socket behind
    }
}

std::string TerminalRun::tmux(const std::vector<std::string>& args, bool* ok) {
    std::vector<std::string> argv{"tmux", "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir_.path();
    const ProcessResult r = run_process(argv, options);
    if (ok != nullptr) {
        *ok = r.status == 0;
    }
    return r.out;
}

void TerminalRun::type(const std::string& text) {
    tmux({"send-keys", "-t", "e2e", "-l", text});
}

void TerminalRun::press(const std::string& key) {
    tmux({"send-keys", "-t", "e2e", key});
}

PaneCapture TerminalRun::capture() {
    return PaneCapture::parse(tmux({"capture-pane", "-p", "-e", "-t", "e2e"}));
}

bool TerminalRun::wait_for(const std::function<bool(const PaneCapture&)>& ready, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (ready(capture())) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

bool TerminalRun::wait_for_row(int row, const std::string& text, int timeout_ms) {
    return wait_for([&](const PaneCapture& c) { return c.row(row) == text; }, timeout_ms);
}

bool TerminalRun::wait_for_key_read(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        ProcessOptions options;
        const ProcessResult r = run_process({"stty", "-a", "-F", pane_tty_}, options);
        if (r.status == 0 && r.out.find("-icanon") != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<int> TerminalRun::wait_for_exit(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (const auto status = dir_.read(kStatusFile)) {
            return std::stoi(*status);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

std::string TerminalRun::modes_now() {
    ProcessOptions options;
    return run_process({"stty", "-a", "-F", pane_tty_}, options).out;
}

int TerminalRun::shell_pid() {
    const std::string pid = tmux({"display-message", "-p", "-t", "e2e", "#{pane_pid}"});
    return pid.empty() ? 0 : std::stoi(pid);
}

int TerminalRun::polyfold_pid() {
    ProcessOptions options;
    const ProcessResult r =
        run_process({"pgrep", "-P", std::to_string(shell_pid()), "polyfold"}, options);
    return r.status == 0 && !r.out.empty() ? std::stoi(r.out) : 0;
}

std::string TerminalRun::modes_after_exit() const {
    return dir_.read(kModesFile).value_or("");
}

bool modes_are_cooked(const std::string& stty) {
    std::string words = stty;
    for (char& ch : words) {
        if (ch == ';') {
            ch = ' ';
        }
    }
    std::istringstream in(words);
    bool echo = false, icanon = false;
    for (std::string word; in >> word;) {
        if (word == "echo") {
            echo = true;
        } else if (word == "icanon") {
            icanon = true;
        } else if (word == "-echo" || word == "-icanon") {
            return false;
        }
    }
    return echo && icanon;
}

// ---------------------------------------------------------------------------

std::vector<std::string> usage_lines() {
    return {
        "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>",
        kSquare + "normal_size: tell how big your normals are, default 256.",
        kSquare + "eye_distance: tell you how far object is from viewer's eye, default 256",
        kSquare + "z_offset: connected with eye_distance, tell you how big object is, default 512",
        kSquare + "scale: tell how much to scale object,default 1 - no scale",
    };
}

std::string table_row(const std::string& name, int vertices, int faces) {
    const auto cell = [](const std::string& value, std::size_t width) {
        return "| " + value + std::string(width > value.size() ? width - value.size() : 0, ' ');
    };
    return cell(name, 18) + cell(std::to_string(vertices), 19) + cell(std::to_string(faces), 18) +
           "| NO              |";
}

std::string at_column(const std::string& text, int col, const std::string& tail) {
    std::string line = text;
    if (line.size() < static_cast<std::size_t>(col - 1)) {
        line.resize(static_cast<std::size_t>(col - 1), ' ');
    }
    return line + tail;
}

std::string transcript_line(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    for (; text.size() - pos >= 80; pos += 80) {
        out += text.substr(pos, 80) + "\n";
    }
    return out + text.substr(pos) + "\n";
}

}  // namespace polyfold::e2e
