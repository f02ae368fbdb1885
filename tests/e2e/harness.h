// Runs the real polyfold binary for end-to-end tests: as a child process with
// piped standard streams (the transcript), or inside a tmux pane of 80x25
// (the terminal). Every test gets its own temporary folder and tmux server.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/program_text.h"
#include "tests/support/temp_dir.h"

namespace polyfold::e2e {

// A test's folder: every mesh file a run left in it must read back through
// the .qmx reader when the folder goes.
class TempDir : public support::TempDir {
  public:
    using support::TempDir::TempDir;
    ~TempDir();
};

// The program's fixed text, for every end-to-end test.
using support::answer_lines;
using support::conversion_lines;
using support::expect_banner;
using support::kMemoryLine;
using support::kName64;
using support::kNamePrompt;
using support::kNormalsPrompt;
using support::kRule;
using support::kSampleTableRows;
using support::kTableHeading;
using support::kTableSeparator;
using support::mask_free_memory;
using support::opening_lines;
using support::sample_table_lines;
using support::sample_up_to_table;
using support::usage_error;
using support::usage_lines;

inline constexpr int kTimeoutMs = 10000;  // no child run may take longer

std::string polyfold_binary();

// `text` quoted for a POSIX shell.
std::string shell_quote(const std::string& text);

// The shipped sample scene copied into `dir` as `name`.
void copy_sample(const TempDir& dir, const std::string& name = "scene.asc");

struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, -1 when the child did not exit normally
    int signal = 0;   // the signal that ended it, if any
    bool timed_out = false;
};

struct ProcessOptions {
    std::string dir = ".";                  // working directory of the child
    std::string input;                      // standard input, then end of input
    std::uint64_t address_space_limit = 0;  // RLIMIT_AS of the child when not 0
    std::uint64_t file_size_limit = 0;      // RLIMIT_FSIZE of the child when not 0
    std::uint64_t stack_limit = 0;          // RLIMIT_STACK (and so its threads' stacks) when not 0
    int timeout_ms = kTimeoutMs;            // the child is killed after this
    // Standard output is a pipe whose reader has gone before the child
    // starts: every write to it fails (EPIPE, or SIGPIPE), and `out` stays empty.
    bool output_reader_gone = false;
};

// Runs argv[0] (searched on PATH) with standard input from a pipe that holds
// `input` and is then closed, standard output and error captured apart.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// polyfold with these arguments, in `dir`, reading `input`.
ProcessResult run_polyfold(const std::vector<std::string>& args, const std::string& dir,
                           const std::string& input, std::uint64_t address_space_limit = 0);

// ---------------------------------------------------------------------------
// Terminal runs.

// One captured pane: the glyphs of every cell and whether it is bold.
class PaneCapture {
  public:
    // Parses the output of `capture-pane -p -e`.
    static PaneCapture parse(const std::string& escaped);

    std::string row(int row) const;  // 1-based; trailing blanks removed
    int row_count() const { return static_cast<int>(rows_.size()); }
    // Whether some row from `first_row` on is exactly `text`.
    bool has_row(const std::string& text, int first_row = 1) const;
    // The bold pieces of a row: (first column, text).
    std::vector<std::pair<int, std::string>> bold_runs(int row) const;
    bool bold_at(int col, int row) const;
    std::string dump() const;  // every row with its number, for failure messages

  private:
    struct Cell {
        std::string glyph;
        bool bold = false;
    };
    std::vector<std::vector<Cell>> rows_;
};

// Waits on the inotify descriptor `watch_fd` (which watches a folder for
// IN_CREATE) until a file whose name starts with `prefix` is made there, and
// stops the process `pid` at once (SIGSTOP); the name made, or "" when none
// came within the timeout. Closes `watch_fd`.
std::string stop_when_created(int watch_fd, pid_t pid, std::string_view prefix);

// A run of `argv` in `dir`, its standard input the file `input` of `dir`
// (/dev/null when empty) and its output /dev/null, held (SIGSTOP) the moment
// a file whose name starts with `prefix` is made there.
struct HeldRun {
    pid_t pid = -1;       // -1 when it could not be started
    std::string created;  // the file's name; empty when none appeared
    bool held = false;    // stopped while that file is there; otherwise ended and reaped
};
HeldRun start_held(const support::TempDir& dir, const std::vector<std::string>& argv,
                   const std::string& input, std::string_view prefix);

// Polls `ready` until it holds; false when it still does not after the timeout.
bool wait_until(const std::function<bool()>& ready, int timeout_ms = kTimeoutMs);

// How the pane of a TerminalRun is set up.
struct PaneOptions {
    int columns = 80;         // the pane is this wide and 25 rows high
    std::string output_file;  // when set, polyfold's standard output goes there
    std::string shell_setup;  // shell commands run in the pane before polyfold starts
    // polyfold is typed at the prompt ("$ ") of an interactive bash with job
    // control instead of being the pane's own command, so that Ctrl-Z stops
    // it (suspend) and fg brings it back (resume).
    bool job_control = false;
};

// A tmux server of its own, its socket in the test's folder, with one pane
// (80x25 unless told otherwise) that runs polyfold in that folder. When
// polyfold ends, the pane's shell records the exit status and the
// terminal's modes (stty -a) in files of the folder. Every wait polls for a
// condition (a row's text, the key read, the process asleep) up to a timeout.
class TerminalRun {
  public:
    static bool tmux_available();

    TerminalRun(const TempDir& dir, const std::vector<std::string>& args,
                const PaneOptions& pane = {});
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool started() const { return started_; }
    void type(const std::string& text);  // literal keys
    void press(const std::string& key);  // a tmux key name: Enter, Up, C-c
    PaneCapture capture();
    // The rows that have scrolled off the pane's top (its history), then
    // the pane's own: row 1 is the oldest line kept.
    PaneCapture capture_with_history();

    // Polls the pane until `ready` holds; false after the timeout.
    bool wait_for(const std::function<bool(const PaneCapture&)>& ready,
                  int timeout_ms = kTimeoutMs);
    bool wait_for_row(int row, const std::string& text, int timeout_ms = kTimeoutMs);
    // Waits until some row from `first_row` on shows exactly `text`.
    bool wait_for_text(const std::string& text, int first_row = 1, int timeout_ms = kTimeoutMs);
    // Waits until polyfold reads keys one by one: it owns the terminal (its
    // process group is the foreground one) and the terminal has left
    // canonical mode, so typed keys are not echoed by the terminal.
    bool wait_for_key_read(int timeout_ms = kTimeoutMs);
    // Waits until polyfold sleeps in the kernel: it waits for input (a pipe
    // to open, more bytes, a key) and does nothing else.
    bool wait_until_blocked(int timeout_ms = kTimeoutMs);
    // The bytes polyfold has read so far, from every file and the terminal
    // (0 when it is not running).
    std::uint64_t bytes_read();

    // With job_control: Ctrl-Z, then waits until polyfold is stopped and the
    // shell shows its prompt.
    bool suspend(int timeout_ms = kTimeoutMs);
    // With job_control: runs the shell commands `before_fg` (while polyfold
    // is still stopped), then fg, so that the exit status is recorded again
    // when polyfold ends.
    void resume(const std::string& before_fg = "");

    // polyfold's exit status, or nothing when it has not ended in time.
    std::optional<int> wait_for_exit(int timeout_ms = kTimeoutMs);
    // `stty -a` of the pane's terminal taken right after polyfold ended.
    std::string modes_after_exit() const;
    // `stty -a` of the pane's terminal now, while polyfold may still run.
    std::string modes_now() const;
    // polyfold's process (0 when it is not running).
    int polyfold_pid();

  private:
    std::string tmux(const std::vector<std::string>& args, bool* ok = nullptr);

    const TempDir& dir_;
    std::string socket_;
    std::string pane_tty_;
    int shell_pid_ = 0;     // the pane's shell, polyfold's parent
    int polyfold_pid_ = 0;  // the last one found
    bool started_ = false;
};

// The set-up of a test that runs polyfold in a terminal: it is skipped where
// tmux is missing; it has a folder of its own, `dir`, and so a tmux server
// of its own with its socket there; start() runs polyfold in a pane of that
// folder, 80x25 unless `pane` says otherwise. A test that needs several
// runs, each in a fresh folder, makes its own TempDir and TerminalRun.
class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // polyfold with `args` in a pane of `dir`: once per test. The test
    // checks that the run started.
    TerminalRun& start(const std::vector<std::string>& args, const PaneOptions& pane = {});

    TempDir dir;

  private:
    std::optional<TerminalRun> run_;  // ends (its tmux server killed) before `dir` goes
};

// True when `stty -a` output shows echo and canonical input switched on.
bool modes_are_cooked(const std::string& stty);

}  // namespace polyfold::e2e
