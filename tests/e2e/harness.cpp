/*
 * Runs polyfold for the end-to-end tests, either as a plain child process with pipes or inside a
 * private tmux server whose pane serves as its terminal. run_process is the base of both:
 * run_polyfold wraps it, and TerminalRun sends each tmux, stty and pgrep command through it. A
 * terminal run is watched by polling: captured screens go through PaneCapture, process states come
 * from /proc, and the exit status arrives in a file that a shell function writes into the test's
 * folder. start_held forks by itself, since it must stop the child the moment a certain file
 * appears.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/qmx/round_trip.h"
#include "tests/support/scene_text.h"

// POSIX leaves it to the program to declare this variable; child_environment() walks it up to its
// null entry.
extern char** environ;

namespace polyfold::e2e {

namespace fs = std::filesystem;

// The path is fixed when the tests are built, through a macro that the build has to define as a
// string.
std::string polyfold_binary() {
    return POLYFOLD_BINARY;
}

// ---------------------------------------------------------------------------

TempDir::~TempDir() {
    // This stands in the destructor's body, which runs before members and bases are destroyed, so
    // the folder can still be read. Tests that use this TempDir get the check at their end without
    // asking for it.
    polyfold::testing::expect_mesh_files_read_back(path());
}

// The name is just the file's name in the folder; the content is the same sample scene whatever
// the name.
void copy_sample(const TempDir& dir, const std::string& name) {
    dir.write(name, support::sample_scene());
}

// ---------------------------------------------------------------------------

namespace {

// Setting the descriptor to -1 makes a second call harmless. run_process relies on this: it closes
// streams inside its loop and again after it, and poll skips negative descriptors.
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
    // The old entries were left out above, so each name appears once. LC_ALL outranks the other
    // LC_ variables, which may therefore stay as they are.
    env.emplace_back("LC_ALL=C.UTF-8");
    env.emplace_back("LANG=C.UTF-8");
    return env;
}

}  // namespace

// Runs argv[0] with its arguments, feeds it options.input and gathers both outputs until they
// close or the time is up, then reaps the child. A pipe or fork that cannot be made throws; a
// program that cannot be started shows as exit status 127 instead.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    // A static initialiser runs once, at the first call, and the setting holds for the whole test
    // process from then on. With SIGPIPE ignored, writing to a child that has gone fails with
    // EPIPE, which the loop below handles.
    static const bool pipe_signal_ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the tests
        return true;
    }();
    (void)pipe_signal_ignored;

    std::vector<char*> args;
    for (const std::string& a : argv) {
        // The exec functions take pointers to non-const char but do not change the strings. The
        // pointers refer into argv, which outlives the call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // env points into these strings, so they must live until the exec. Both lists are built before
    // the fork, because allocating memory in the child could hang if another thread held the
    // allocator's lock at that moment.
    std::vector<std::string> env_strings = child_environment();
    std::vector<char*> env;
    for (std::string& e : env_strings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the pipe ends themselves out of the new program; the copies that dup2
    // makes below do not carry the flag. Without it the child would hold the writing end of its
    // own standard input and never see it end.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    // With the reading end closed before the fork, nobody can read the child's standard output,
    // and its writes there fail from the first one. The -1 makes the loop below treat this stream
    // as finished.
    if (options.output_reader_gone) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // The child starts with the dispositions a shell would give it, not
        // with what some test in this process has set.
        std::signal(SIGPIPE, SIG_DFL);
        // A signal that is ignored stays ignored across exec, so without the reset a child under a
        // file size limit could behave differently from one started in a shell.
        std::signal(SIGXFSZ, SIG_DFL);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // The folder changes before the exec, so a relative program path is looked up from
        // options.dir. Status 126 marks a failed preparation and 127 a failed exec, as shells do.
        if (chdir(options.dir.c_str()) != 0) {
            _exit(126);
        }
        if (options.address_space_limit != 0) {
            // Soft and hard limit are set alike, so an unprivileged child cannot raise its limit
            // again. Zero in the options leaves the inherited limit in place, here and for the two
            // limits below.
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
        if (options.stack_limit != 0) {
            const struct rlimit limit { options.stack_limit, options.stack_limit };
            if (setrlimit(RLIMIT_STACK, &limit) != 0) {
                _exit(126);
            }
        }
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The child's ends are closed in this process by now. Otherwise the reads below would never
    // see the end of the output, as this process would itself still hold a writing end.
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    // A blocking write of a long input could deadlock: the child stuck on a full output pipe, and
    // this process stuck on a full input pipe without reading.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);

    ProcessResult result;
    std::size_t written = 0;
    // With nothing to send, the child finds the end of its input at once instead of waiting for
    // it.
    if (options.input.empty()) {
        close_fd(in_fd);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    // The loop runs until both outputs have ended. Input still unsent does not keep it going,
    // since a child may finish without reading everything.
    while (out_fd >= 0 || err_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The time left is worked out anew on each pass, so a child that keeps writing cannot
        // stretch the limit. What was read up to then stays in the result, and waitpid below still
        // reaps the killed child.
        if (left <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // A closed stream has descriptor -1 here; poll passes over it and reports no events for
        // it, so the array keeps its fixed order.
        struct pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_fd : err_fd;
            // A hang-up can arrive while data is still in the pipe, so it leads to a read like any
            // other event. The stream is closed when read returns 0 or fails for a reason other
            // than an interruption.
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
            // A write may take just a part: of 100000 bytes perhaps 65536, after which the next
            // write starts at that offset with 34464 left.
            const ssize_t n =
                ::write(in_fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // Closing after the last byte gives the child its end of input. An error such as EPIPE
            // also closes the stream, while a full pipe or an interruption leaves it open for
            // another try.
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
    // Just one of the two fields is set, depending on how the child ended; the other keeps its
    // initial value. After a timeout this is normally signal SIGKILL.
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

// Runs the polyfold of this build in the folder dir with the remaining options at their defaults.
// An address_space_limit of 0 sets no limit.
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
    // Turns the output of tmux capture-pane -e into rows of cells, one cell for each glyph, with
    // the bold state that held when it was drawn. Escape sequences add no cells, so a column
    // number counts glyphs and not bytes.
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
            // A control sequence runs up to its first byte from 0x40 to 0x7e. If the text ends
            // before that, end equals the size, and the step to end + 1 finishes the outer loop.
            while (end < escaped.size() && (escaped[end] < 0x40 || escaped[end] > 0x7e)) {
                ++end;
            }
            if (end < escaped.size() && escaped[end] == 'm') {
                std::stringstream params(escaped.substr(i + 2, end - i - 2));
                std::string p;
                bool any = false;
                while (std::getline(params, p, ';')) {
                    any = true;
                    // Parameters act from left to right, and an empty one counts as 0. So "0;1;32"
                    // turns bold off and on again, and the colour 32 changes nothing here.
                    if (p.empty() || p == "0" || p == "22") {
                        bold = false;
                    } else if (p == "1") {
                        bold = true;
                    }
                }
                // A sequence without parameters, ESC [ m, is a full reset; getline yields nothing
                // for it, so the loop above never sees it.
                if (!any) {
                    bold = false;
                }
            }
            i = end + 1;
        } else if (b == 0x1b) {
            i += 2;  // another escape: no glyph
        } else {
            // The first byte of a UTF-8 character tells its length. A box-drawing glyph that
            // starts with 0xE2 takes three bytes and still becomes one cell.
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
    // Text after the last newline forms a final row. If the text ends in a newline, no empty row
    // is added.
    if (!row.empty()) {
        capture.rows_.push_back(std::move(row));
    }
    return capture;
}

// Rows count from 1, and trailing blanks are cut. A row outside the capture gives the same empty
// text as a blank one.
std::string PaneCapture::row(int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) {
        return "";
    }
    std::string text;
    for (const Cell& cell : rows_[static_cast<std::size_t>(row - 1)]) {
        text += cell.glyph;
    }
    // For a row of blanks find_last_not_of returns npos, and adding 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The text must equal a whole row after trailing blanks are cut; a part of a row does not count.
bool PaneCapture::has_row(const std::string& text, int first_row) const {
    for (int r = first_row; r <= static_cast<int>(rows_.size()); ++r) {
        if (row(r) == text) {
            return true;
        }
    }
    return false;
}

// Collects each unbroken stretch of bold cells with the column it starts in, counted from 1. In a
// row "ab CD" with CD bold, the run starts at index 3, and the result is the single pair 4 and
// "CD".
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
        // A run starts in the first column or after a cell that is not bold, so runs.back() below
        // refers to a run of this row.
        if (col == 0 || !cells[col - 1].bold) {
            runs.emplace_back(static_cast<int>(col) + 1, "");
        }
        runs.back().second += cells[col].glyph;
    }
    return runs;
}

// Column and row count from 1; a place outside the capture is simply not bold.
bool PaneCapture::bold_at(int col, int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) {
        return false;
    }
    const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
    return col >= 1 && col <= static_cast<int>(cells.size()) &&
           cells[static_cast<std::size_t>(col - 1)].bold;
}

// Row numbers are padded to two places so that the bars line up: " 9|" above "10|". The text comes
// from row(), without bold and trailing blanks.
std::string PaneCapture::dump() const {
    std::string text;
    for (int r = 1; r <= static_cast<int>(rows_.size()); ++r) {
        if (r < 10) {
            text += ' ';
        }
        text += std::to_string(r);
        text += '|';
        text += row(r);
        text += '\n';
    }
    return text;
}

// ---------------------------------------------------------------------------

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        // Nothing can be escaped inside single quotes, so a quote in the text closes the string,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

namespace {

// The mere presence of this file tells wait_for_exit() that polyfold has ended. The modes file is
// written before it.
const char* const kStatusFile = ".e2e-status";
const char* const kModesFile = ".e2e-stty";

// A shell function that records the exit status of the command before it
// and the terminal's modes, unless that command was only stopped (Ctrl-Z:
// 128 + SIGTSTP): then fg records them when polyfold ends. The status goes to
// a temporary name first, so a reader never sees half of it.
std::string record_exit_function() {
    // On Linux SIGTSTP is 20, so a stopped command shows as 148. $? must be saved first, since the
    // very next command overwrites it. The modes are written before the mv, so they are complete
    // by the time the status file appears.
    return "e2e_done() { s=$?; [ \"$s\" = " + std::to_string(128 + SIGTSTP) +
           " ] && return 0; echo \"$s\" > .e2e-status.tmp; stty -a > " + kModesFile +
           "; mv .e2e-status.tmp " + kStatusFile + "; }";
}

// What /proc/<pid>/stat tells of a process.
struct ProcessState {
    std::string name;
    char state = 0;  // R running, S asleep and waiting, T stopped, Z ended
    int parent = 0;
    int group = 0;
    int terminal_group = 0;  // the foreground process group of its terminal
};

// Gives nothing for a pid of 0 or below, a process that is gone, or a line that cannot be read in
// full. The answer is a snapshot: the process may change state or end right after.
std::optional<ProcessState> process_state(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line)) {
        return std::nullopt;
    }
    // pid (name) state ppid pgrp session tty_nr tpgid ...; the name may hold blanks.
    const std::size_t open = line.find('(');
    // The name may itself hold a closing bracket, so the last one on the line is taken; only
    // numbers follow it after the state letter.
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    ProcessState st;
    st.name = line.substr(open + 1, close - open - 1);
    std::istringstream fields(line.substr(close + 1));
    int session = 0, tty = 0;
    fields >> st.state >> st.parent >> st.group >> session >> tty >> st.terminal_group;
    if (!fields) {
        return std::nullopt;
    }
    return st;
}

}  // namespace

// Tries the condition at once and then about every 20 ms, so it is tested at least once even with
// a timeout of 0. The clock is read between tries, and a slow condition can run past the limit.
bool wait_until(const std::function<bool()>& ready, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (ready()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Without tmux the exec fails, the child ends with 127 and the answer is false.
bool TerminalRun::tmux_available() {
    ProcessOptions options;
    options.timeout_ms = 5000;
    const ProcessResult r = run_process({"tmux", "-V"}, options);
    return r.status == 0;
}

// Starts a detached tmux session of 25 rows and runs polyfold in it, either straight from the
// pane's command or, with job_control, by typing the line at an interactive bash prompt. started_
// becomes true once the pane's terminal and shell pid are known and, with job_control, the prompt
// has appeared. The steps before it return early on failure.
TerminalRun::TerminalRun(const TempDir& dir, const std::vector<std::string>& args,
                         const PaneOptions& pane)
    : dir_(dir), socket_(dir.file(".e2e-tmux.sock")) {
    // No status line, so the pane has all 25 rows.
    dir_.write(".e2e-tmux.conf", "set -g status off\n");
    // At a shell prompt polyfold is started through a short link in the
    // folder, so that bash's job notice is one short row wherever the build
    // tree lies.
    std::string line = pane.shell_setup + (pane.job_control ? std::string("./polyfold")
                                                            : shell_quote(polyfold_binary()));
    for (const std::string& a : args) {
        line += ' ';
        line += shell_quote(a);
    }
    if (!pane.output_file.empty()) {
        line += " > ";
        line += shell_quote(pane.output_file);
    }
    // e2e_done reads $?, so nothing may come between it and the polyfold command.
    line += "; e2e_done";
    std::string command;
    if (pane.job_control) {
        if (::symlink(polyfold_binary().c_str(), dir_.file("polyfold").c_str()) != 0) {
            return;
        }
        // The prompt "$ " is what the waits for a row "$" look for, since captured rows lose their
        // trailing blanks. Without HISTFILE this bash writes no history file.
        dir_.write(".e2e-bashrc", "PS1='$ '\nunset HISTFILE\n" + record_exit_function() + "\n");
        command = "bash --noprofile --rcfile " + shell_quote(dir_.file(".e2e-bashrc")) + " -i";
    } else {
        // The shell shares polyfold's process group: Ctrl-C must not end it.
        command = "trap : INT; " + record_exit_function() + "; " + line + "; exec sleep 100000";
    }
    bool ok = false;
    // Both commands leave something running after polyfold, a sleep or the interactive bash. The
    // pane therefore stays open, and its last screen can still be captured.
    tmux({"-f", dir_.file(".e2e-tmux.conf"), "new-session", "-d", "-s", "e2e", "-x",
          std::to_string(pane.columns), "-y", "25", "-c", dir_.path(), command},
         &ok);
    if (!ok) {
        return;
    }
    // pane_pid is the shell that tmux started, and so the parent by which polyfold_pid() finds
    // polyfold. The terminal's path serves the stty calls that read its modes from outside.
    const std::string info =
        tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty} #{pane_pid}"}, &ok);
    std::istringstream fields(info);
    fields >> pane_tty_ >> shell_pid_;
    started_ = ok && !pane_tty_.empty() && shell_pid_ > 0;
    if (started_ && pane.job_control) {
        started_ = wait_for_row(1, "$");  // the shell reads what is typed
        if (started_) {
            type(line);
            press("Enter");
        }
    }
}

// The server listens on a socket in this test's folder, so ending it touches no other tmux on the
// machine.
TerminalRun::~TerminalRun() {
    tmux({"kill-server"});
}

// Runs one tmux command against this run's own server and returns its standard output. Success is
// reported through ok when the caller passes a pointer; otherwise a failure goes unnoticed.
std::string TerminalRun::tmux(const std::vector<std::string>& args, bool* ok) {
    std::vector<std::string> argv{"tmux", "-S", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir_.path();
    const ProcessResult r = run_process(argv, options);
    if (ok != nullptr) {
        *ok = r.status == 0;
    }
    return r.out;
}

// With -l tmux sends the text letter by letter: "Enter" typed here is five letters, while
// press("Enter") sends the key.
void TerminalRun::type(const std::string& text) {
    tmux({"send-keys", "-t", "e2e", "-l", text});
}

void TerminalRun::press(const std::string& key) {
    tmux({"send-keys", "-t", "e2e", key});
}

PaneCapture TerminalRun::capture() {
    return PaneCapture::parse(tmux({"capture-pane", "-p", "-e", "-t", "e2e"}));
}

// -S - begins at the oldest line of the history, so row 1 is then the first line kept and not the
// top of the screen.
PaneCapture TerminalRun::capture_with_history() {
    return PaneCapture::parse(tmux({"capture-pane", "-p", "-e", "-S", "-", "-t", "e2e"}));
}

// Each try takes a fresh capture, so ready sees one consistent screen and must not rely on an
// earlier one.
bool TerminalRun::wait_for(const std::function<bool(const PaneCapture&)>& ready, int timeout_ms) {
    return wait_until([&] { return ready(capture()); }, timeout_ms);
}

bool TerminalRun::wait_for_row(int row, const std::string& text, int timeout_ms) {
    return wait_for([&](const PaneCapture& c) { return c.row(row) == text; }, timeout_ms);
}

bool TerminalRun::wait_for_text(const std::string& text, int first_row, int timeout_ms) {
    return wait_for([&](const PaneCapture& c) { return c.has_row(text, first_row); }, timeout_ms);
}

// Waits until polyfold is in the terminal's foreground and the terminal has left line mode. A key
// sent sooner could go to the shell or be held back until Enter.
bool TerminalRun::wait_for_key_read(int timeout_ms) {
    return wait_until(
        [&] {
            const auto st = process_state(polyfold_pid());
            if (!st || st->group != st->terminal_group) {
                return false;  // not running, or a shell reads the terminal
            }
            const ProcessResult r = run_process({"stty", "-a", "-F", pane_tty_}, ProcessOptions{});
            return r.status == 0 && r.out.find("-icanon") != std::string::npos;
        },
        timeout_ms);
}

// State S covers a sleep for whatever reason, not just a wait for a key; wait_for_key_read() is
// the stricter test.
bool TerminalRun::wait_until_blocked(int timeout_ms) {
    return wait_until(
        [&] {
            const auto st = process_state(polyfold_pid());
            return st && st->state == 'S';
        },
        timeout_ms);
}

// rchar counts the bytes that the process has got from read calls, cached or not, since it
// started. A result of 0 can also mean that polyfold is not running or its counters cannot be
// read.
std::uint64_t TerminalRun::bytes_read() {
    const int pid = polyfold_pid();
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; pid > 0 && in >> key;) {
        std::uint64_t value = 0;
        in >> value;
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// Needs a run with job_control, since it waits for the shell's prompt as well as the stopped
// state. With both seen, the next typed line goes to bash and not to polyfold.
bool TerminalRun::suspend(int timeout_ms) {
    press("C-z");
    return wait_until(
        [&] {
            const auto st = process_state(polyfold_pid());
            return st && st->state == 'T' && capture().has_row("$");  // the shell's prompt
        },
        timeout_ms);
}

// before_fg goes in front of fg unquoted, so it must be valid shell text with its own separator.
// fg passes on the status of polyfold, which e2e_done records, unless polyfold was stopped once
// more.
void TerminalRun::resume(const std::string& before_fg) {
    type(before_fg + "fg; e2e_done");
    press("Enter");
}

// Gives the recorded exit status, or nothing when the time runs out. The newline that echo adds
// does not disturb stoi.
std::optional<int> TerminalRun::wait_for_exit(int timeout_ms) {
    std::optional<std::string> status;
    if (!wait_until([&] { return (status = dir_.read(kStatusFile)).has_value(); }, timeout_ms)) {
        return std::nullopt;
    }
    return std::stoi(*status);
}

// Keeps the last pid to spare a pgrep at each poll, but checks parent and name again, because the
// system may give an old pid to another process. The result is 0 while no polyfold runs under the
// pane's shell, which process_state() answers with nothing.
int TerminalRun::polyfold_pid() {
    const auto known = process_state(polyfold_pid_);
    if (known && known->parent == shell_pid_ && known->name == "polyfold") {
        return polyfold_pid_;
    }
    ProcessOptions options;
    const ProcessResult r =
        run_process({"pgrep", "-P", std::to_string(shell_pid_), "-x", "polyfold"}, options);
    polyfold_pid_ = r.status == 0 && !r.out.empty() ? std::stoi(r.out) : 0;
    return polyfold_pid_;
}

std::string TerminalRun::modes_now() const {
    ProcessOptions options;
    return run_process({"stty", "-a", "-F", pane_tty_}, options).out;
}

// The text is complete once wait_for_exit() has returned a status; before that it may be empty or
// cut off.
std::string TerminalRun::modes_after_exit() const {
    return dir_.read(kModesFile).value_or("");
}

// A skip in SetUp() also keeps the test's body from running.
void TerminalTest::SetUp() {
    if (!TerminalRun::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed; terminal runs skipped";
    }
}

TerminalRun& TerminalTest::start(const std::vector<std::string>& args, const PaneOptions& pane) {
    if (run_.has_value()) {
        // A second run would find the first one's exit status in the folder.
        throw std::logic_error("one terminal run per TerminalTest");
    }
    return run_.emplace(dir, args, pane);
}

// Compares whole words, with semicolons turned into blanks, so "echoe" or "echok" is not taken for
// "echo". Both modes must be named as on; empty text, as from a failed stty, gives false.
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

// Waits for a file whose name starts with prefix and sends SIGSTOP to pid as soon as the watch
// reports it. Returns the file's name, or an empty string when none came in time. It closes
// watch_fd in either case, so the caller must not use it again.
std::string stop_when_created(int watch_fd, pid_t pid, std::string_view prefix) {
    std::string created;
    for (int waited = 0; pid > 0 && created.empty() && waited < kTimeoutMs; waited += 10) {
        pollfd p{watch_fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) {
            continue;
        }
        // The kernel fills the buffer with inotify_event records, so it needs their alignment to
        // be read through such a pointer.
        alignas(inotify_event) char events[4096];
        const ssize_t n = read(watch_fd, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = e->len > 0 ? e->name : "";
            if (name.starts_with(prefix)) {
                kill(pid, SIGSTOP);
                created = name;
                break;
            }
            // Records differ in size: len bytes of name, padding included, follow the fixed part.
            // A failed read gives -1, and the loop does not start.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    close(watch_fd);
    return created;
}

// Starts argv in the folder and tries to leave it stopped just after it has created a file with
// this prefix. If held is set, the child is still there, stopped, and the caller has to end and
// reap it. In the other cases it has been reaped here or was never started.
HeldRun start_held(const support::TempDir& dir, const std::vector<std::string>& argv,
                   const std::string& input, std::string_view prefix) {
    HeldRun run;
    // The watch exists before the fork, so even a file created in the child's first moments is
    // reported.
    const int watch_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch_fd < 0 || inotify_add_watch(watch_fd, dir.path().c_str(), IN_CREATE) < 0) {
        ADD_FAILURE() << "inotify";
        return run;
    }
    // Everything the child needs, made before the fork.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // input names a file in the folder and is not the text itself, unlike in run_process.
    const std::string in_path = input.empty() ? "/dev/null" : dir.file(input);
    run.pid = fork();
    if (run.pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || chdir(dir.path().c_str()) != 0) {
            _exit(126);
        }
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    if (run.pid < 0) {
        close(watch_fd);
        return run;
    }
    run.created = stop_when_created(watch_fd, run.pid, prefix);
    if (!run.created.empty()) {
        // The stop takes effect a moment after the signal is sent.
        int status = 0;
        // WUNTRACED makes waitpid report a stop as well as an end, so after this line the child
        // surely stands still or is gone.
        if (waitpid(run.pid, &status, WUNTRACED) != run.pid || !WIFSTOPPED(status)) {
            return run;  // it has ended, and is reaped
        }
        // Between the report and the stop the child may have renamed or removed the file. It
        // counts as held only if the file is there now that nothing moves.
        run.held = dir.exists(run.created);
        if (run.held) {
            return run;
        }
    }
    // SIGKILL ends a stopped process too, so the waitpid below returns and leaves no zombie
    // behind.
    kill(run.pid, SIGKILL);
    kill(run.pid, SIGCONT);
    waitpid(run.pid, nullptr, 0);
    return run;
}

}  // namespace polyfold::e2e
