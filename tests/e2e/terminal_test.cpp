// polyfold in a real terminal: a tmux pane of 80x25, driven with keys and
// read back cell by cell with its bold attribute.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using Runs = std::vector<std::pair<int, std::string>>;

class E2ETerminal : public TerminalTest {};

// Waits for the end of the run: its status, and the terminal's modes are
// those it had before (echo, canonical input).
void expect_exit(TerminalRun& run, int status) {
    const std::optional<int> got = run.wait_for_exit();
    ASSERT_TRUE(got.has_value()) << "polyfold did not end; screen:\n" << run.capture().dump();
    EXPECT_EQ(*got, status);
    const std::string modes = run.modes_after_exit();
    EXPECT_TRUE(modes_are_cooked(modes)) << modes;
}

// The banner fills rows 1 to 5. The title is shown in the terminal's own
// attribute (nothing is switched before the first highlight); the first
// credit line has one highlighted piece between normal text.
void expect_banner(const PaneCapture& screen) {
    support::expect_banner(
        {screen.row(1), screen.row(2), screen.row(3), screen.row(4), screen.row(5)});
    EXPECT_TRUE(screen.bold_runs(1).empty());
    const Runs credit = screen.bold_runs(2);
    ASSERT_EQ(credit.size(), 1u) << screen.dump();
    EXPECT_GT(credit[0].first, 1);
    EXPECT_LT(credit[0].first + static_cast<int>(credit[0].second.size()) - 1,
              static_cast<int>(screen.row(2).size()));
    EXPECT_EQ(screen.row(6), "") << screen.dump();
}

void expect_empty_rows(const PaneCapture& screen, int from, int to) {
    for (int row = from; row <= to; ++row) {
        EXPECT_EQ(screen.row(row), "") << "row " << row << "\n" << screen.dump();
    }
}

// The free kilobytes of a gauge that starts at column 19 of `row`: the
// number is bold and followed by " KBytes".
long long gauge_at(const PaneCapture& screen, int row) {
    const std::string text = screen.row(row);
    std::smatch m;
    static const std::regex gauge("^([0-9]+) KBytes");
    const std::string from19 = text.size() > 18 ? text.substr(18) : "";
    if (!std::regex_search(from19, m, gauge)) {
        ADD_FAILURE() << "no gauge at column 19 of row " << row << "\n" << screen.dump();
        return -1;
    }
    const std::string digits = m[1];
    const Runs runs = screen.bold_runs(row);
    const bool bold = std::find(runs.begin(), runs.end(), std::make_pair(19, digits)) != runs.end();
    EXPECT_TRUE(bold) << "gauge digits not highlighted on row " << row;
    EXPECT_FALSE(screen.bold_at(19 + static_cast<int>(digits.size()), row));
    return std::stoll(digits);
}

// The highlighted cells of a table row: the name and the two counts and NO.
Runs table_highlights(const std::string& name, int vertices, int faces) {
    return {{3, name}, {23, std::to_string(vertices)}, {44, std::to_string(faces)}, {64, "NO"}};
}

// Waits until the program reads keys at a prompt shown on `row`.
::testing::AssertionResult at_prompt(TerminalRun& run, int row, const std::string& text) {
    std::string trimmed = text;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (!run.wait_for_row(row, trimmed) || !run.wait_for_key_read()) {
        return ::testing::AssertionFailure()
               << "no prompt \"" << trimmed << "\" on row " << row << "\n"
               << run.capture().dump();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(E2ETerminal, UsageBlockForWrongArgumentCount) {
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {"scene.asc", "1", "2", "3", "4", "5"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        TempDir dir;
        TerminalRun run(dir, args);
        ASSERT_TRUE(run.started());
        expect_exit(run, 1);
        const PaneCapture screen = run.capture();
        expect_banner(screen);
        EXPECT_EQ(screen.row(7), "ERROR: Parameter missing!");
        EXPECT_EQ(screen.bold_runs(7), (Runs{{1, "ERROR"}}));
        const std::vector<std::string> usage = usage_lines();
        const char* const names[] = {"normal_size", "eye_distance", "z_offset", "scale"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(screen.row(8 + i), usage[static_cast<std::size_t>(i)]);
        }
        EXPECT_TRUE(screen.bold_runs(8).empty());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(screen.bold_runs(9 + i), (Runs{{2, names[i]}}));  // the square stays normal
        }
        expect_empty_rows(screen, 13, 25);
    }
}

TEST_F(E2ETerminal, MissingFileNameIsHighlighted) {
    TerminalRun& run = start({"nofile.asc"});
    ASSERT_TRUE(run.started());
    expect_exit(run, 1);
    const PaneCapture screen = run.capture();
    expect_banner(screen);
    EXPECT_EQ(screen.row(7), "Converting file nofile.asc");
    EXPECT_TRUE(screen.bold_runs(7).empty());  // the progress line shows the name plainly
    EXPECT_EQ(screen.row(8), "ERROR: File nofile.asc not found!");
    EXPECT_EQ(screen.bold_runs(8), (Runs{{13, "nofile.asc"}}));
    expect_empty_rows(screen, 9, 25);
}

// "Converting file " and a name of 64 characters fill row 7, so the next
// line is row 9.
TEST_F(E2ETerminal, NameOf64CharactersMovesTheNextLineToRow9) {
    {
        SCOPED_TRACE("missing file");
        TempDir dir;
        TerminalRun run(dir, {kName64});
        ASSERT_TRUE(run.started());
        expect_exit(run, 1);
        const PaneCapture screen = run.capture();
        EXPECT_EQ(screen.row(7), "Converting file " + kName64);
        EXPECT_EQ(screen.row(8), "");
        EXPECT_EQ(screen.row(9), "ERROR: File " + kName64 + " not");  // wraps at column 80
        EXPECT_EQ(screen.row(10), " found!");
        EXPECT_EQ(screen.bold_runs(9), (Runs{{13, kName64}}));
    }
    {
        SCOPED_TRACE("file without a Tri-mesh object");
        TempDir dir;
        dir.write(kName64, "Named object: \"Omni01\"\nDirect light\n");
        TerminalRun run(dir, {kName64});
        ASSERT_TRUE(run.started());
        expect_exit(run, 1);
        const PaneCapture screen = run.capture();
        EXPECT_EQ(screen.row(7), "Converting file " + kName64);
        EXPECT_EQ(screen.row(8), "");
        EXPECT_TRUE(screen.row(9).starts_with("Memory available: ")) << screen.dump();
        gauge_at(screen, 9);
        const std::string message =
            "File " + kName64 + " may not be correct .asc file or some data are missing";
        EXPECT_EQ(screen.row(10), message.substr(0, 80));
        EXPECT_EQ(screen.row(11), message.substr(80));
    }
}

// The gauge keeps to column 19 of row 8 even when the memory line stands on
// row 9; the table then begins on the row below the gauge.
TEST_F(E2ETerminal, GaugeStaysOnRow8WithNameOf64Characters) {
    copy_sample(dir, kName64);
    TerminalRun& run = start({kName64});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(7), "Converting file " + kName64);
    EXPECT_EQ(screen.row(8).substr(0, 18), std::string(18, ' ')) << screen.dump();
    gauge_at(screen, 8);
    EXPECT_EQ(screen.row(9), kRule);
    EXPECT_EQ(screen.row(10), kTableHeading);
    run.type("none");
    run.press("Enter");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    run.type("n");
    expect_exit(run, 1);
}

struct SampleRunCase {
    const char* label;
    std::string file;
    std::string key;  // the answer typed at the normals question
    bool normals;
    std::string creating_row;  // the progress row of the mesh file, with its " done"
};

void PrintTo(const SampleRunCase& c, std::ostream* os) {
    *os << c.label;
}

class TerminalSampleRun : public TerminalTest,
                          public ::testing::WithParamInterface<SampleRunCase> {};

// The screen at the name prompt of the shipped sample scene: the banner,
// the progress line, the memory read-out and the object table.
TEST_P(TerminalSampleRun, ShowsTheObjectTable) {
    const SampleRunCase& c = GetParam();
    copy_sample(dir, c.file);
    TerminalRun& run = start({c.file});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));

    const PaneCapture table = run.capture();
    expect_banner(table);
    EXPECT_EQ(table.row(7), "Converting file " + c.file);
    EXPECT_TRUE(table.row(8).starts_with("Memory available: ")) << table.dump();
    gauge_at(table, 8);
    // The gauge left the cursor on row 8, so the table starts on row 9.
    EXPECT_EQ(table.row(9), kRule);
    EXPECT_EQ(table.row(10), kTableHeading);
    EXPECT_EQ(table.row(11), kTableSeparator);
    EXPECT_EQ(table.row(12), kSampleTableRows[0]);
    EXPECT_EQ(table.row(13), kSampleTableRows[1]);
    EXPECT_EQ(table.row(14), kSampleTableRows[2]);
    EXPECT_EQ(table.row(15), kRule);
    EXPECT_EQ(table.row(16), "");  // the closing rule's wrap plus the line end
    for (const int row : {9, 10, 11, 15}) {
        EXPECT_TRUE(table.bold_runs(row).empty()) << "row " << row;
    }
    EXPECT_EQ(table.bold_runs(12), table_highlights("Box01", 8, 12));
    EXPECT_EQ(table.bold_runs(13), table_highlights("Front Wall", 4, 2));
    EXPECT_EQ(table.bold_runs(14), table_highlights("Pyramid", 5, 6));
}

// The dialogue on the shipped sample scene, and every progress line with its
// " done" in place.
TEST_P(TerminalSampleRun, ConvertsWithItsProgressLines) {
    const SampleRunCase& c = GetParam();
    copy_sample(dir, c.file);
    TerminalRun& run = start({c.file});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    const long long before = gauge_at(run.capture(), 8);

    run.type("Box01");
    ASSERT_TRUE(run.wait_for_row(17, kNamePrompt + "Box01")) << run.capture().dump();
    run.press("Enter");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    run.type(c.key);
    expect_exit(run, 0);

    const PaneCapture end = run.capture();
    EXPECT_EQ(end.row(18), kNormalsPrompt + (c.normals ? "Y" : "N"));
    EXPECT_EQ(end.row(19), "");
    int row = 20;
    EXPECT_EQ(end.row(row++), "Reading vertices and faces... done");
    if (c.normals) {
        EXPECT_EQ(end.row(row++), "Calculating normals...        done");
    }
    EXPECT_EQ(end.row(row++), c.creating_row);
    EXPECT_EQ(end.row(row++), "Deallocating memory...        done");
    expect_empty_rows(end, row, 25);
    for (int r = 17; r <= 25; ++r) {
        EXPECT_TRUE(end.bold_runs(r).empty()) << "row " << r;
    }
    // Every record given back: the gauge shows what it showed with the table.
    EXPECT_EQ(gauge_at(end, 8), before);

    const auto bytes = dir.read(c.file.substr(0, c.file.size() - 4) + ".qmx");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 504u);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, TerminalSampleRun,
    ::testing::Values(SampleRunCase{.label = "WithNormals",
                                    .file = "scene.asc",
                                    .key = "y",
                                    .normals = true,
                                    .creating_row = "Creating file scene.qmx...    done"},
                      SampleRunCase{.label = "WithoutNormals",
                                    .file = "scene.asc",
                                    .key = "N",
                                    .normals = false,
                                    .creating_row = "Creating file scene.qmx...    done"},
                      // " done" at column 30 goes over the message's last character.
                      SampleRunCase{.label = "LongBaseName",
                                    .file = "scene0001.asc",
                                    .key = "n",
                                    .normals = false,
                                    .creating_row = "Creating file scene0001.qmx.. done"}),
    [](const auto& info) { return std::string(info.param.label); });

// A name that matches no object, after keys that are no answer (a cursor
// key among them, which arrives as two characters): nothing is echoed until
// n, shown as N; the error line follows one empty row below.
TEST_F(E2ETerminal, WrongNameAfterIgnoredKeys) {
    copy_sample(dir);
    TerminalRun& run = start({"scene.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    run.type("box01");
    ASSERT_TRUE(run.wait_for_row(17, kNamePrompt + "box01")) << run.capture().dump();
    run.press("Enter");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    const std::uint64_t before = run.bytes_read();
    run.type("x");
    run.press("Up");
    run.press("F5");
    run.type("q7");
    // Nothing may happen: once polyfold has read the eleven bytes of these
    // keys (x, ESC [ A, ESC [ 1 5 ~, q, 7) it still waits at the question.
    ASSERT_TRUE(wait_until([&] { return run.bytes_read() >= before + 11; }))
        << run.capture().dump();
    ASSERT_TRUE(run.wait_until_blocked());
    ASSERT_TRUE(run.wait_for_key_read());
    const PaneCapture waiting = run.capture();
    EXPECT_EQ(waiting.row(18), "Create normals? (Y/N)");
    EXPECT_EQ(waiting.row(19), "");
    run.type("n");
    expect_exit(run, 1);
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(18), kNormalsPrompt + "N");
    EXPECT_EQ(screen.row(19), "");
    EXPECT_EQ(screen.row(20), "ERROR: Object with name box01 not found!");
    EXPECT_EQ(screen.bold_runs(20), (Runs{{25, "box01"}}));
    expect_empty_rows(screen, 21, 25);
    EXPECT_FALSE(dir.exists("scene.qmx"));
}

// Ctrl-C at the name prompt: "^C" behind what was typed, a line end,
// status 255, the terminal's modes back.
TEST_F(E2ETerminal, InterruptAtNamePrompt) {
    copy_sample(dir);
    TerminalRun& run = start({"scene.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    run.type("Bo");
    ASSERT_TRUE(run.wait_for_row(17, kNamePrompt + "Bo")) << run.capture().dump();
    run.press("C-c");
    expect_exit(run, 255);
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(17), kNamePrompt + "Bo^C");
    expect_empty_rows(screen, 18, 25);
    EXPECT_FALSE(dir.exists("scene.qmx"));
}

// Thirty objects push the table beyond the screen's bottom; the gauge still
// draws on screen row 8, over the table rows that have scrolled there.
TEST_F(E2ETerminal, ScrollingTableKeepsGaugeOnRow8) {
    constexpr int kObjects = 30;
    constexpr int kBigVertices = 200;  // the chosen object's, so the gauge visibly moves
    std::string scene;
    const auto name = [](int i) {
        return std::string("Obj") + (i < 10 ? "0" : "") + std::to_string(i);
    };
    for (int i = 1; i <= kObjects; ++i) {
        std::vector<Vec3> vertices;
        for (int v = 0; v < (i == kObjects ? kBigVertices : 3); ++v) {
            vertices.push_back({v * 10, v % 2, 0});  // the face has an area
        }
        scene += support::join(support::mesh_object(name(i), vertices, {{0, 1, 2}}), "\n") + "\n";
    }
    dir.write("many.asc", scene);
    TerminalRun& run = start({"many.asc"});
    ASSERT_TRUE(run.started());
    // Lines of the run, counted without scrolling: the table rule on 9, the
    // objects on 12 to 41, the closing rule on 42, the prompt on 44.
    ASSERT_TRUE(at_prompt(run, 25, kNamePrompt));
    run.type(name(kObjects));
    run.press("Enter");
    ASSERT_TRUE(at_prompt(run, 25, kNormalsPrompt));
    run.type("Y");
    expect_exit(run, 0);

    // The run wrote 50 lines and the cursor stands on line 51 at the bottom:
    // screen row r shows line r + 26. The gauge was last drawn while reading
    // with "Reading..." on line 47 at the bottom (row 8 was line 30) and while
    // releasing with line 50 at the bottom (row 8 was line 33).
    const PaneCapture screen = run.capture();
    for (int row = 1; row <= 15; ++row) {
        const int object = row + 15;  // line row + 26 holds object line - 11
        const std::string expected =
            object == kObjects
                ? "| Obj30             | 200                | 1                 | NO              |"
                : "| " + name(object) +
                      "             | 3                  | 1                 | NO              |";
        if (row == 4 || row == 7) {
            // The gauge's cells, and no others, replace the table row's.
            const std::string gauge = std::to_string(gauge_at(screen, row)) + " KBytes   ";
            EXPECT_EQ(screen.row(row),
                      expected.substr(0, 18) + gauge + expected.substr(18 + gauge.size()))
                << screen.dump();
        } else {
            EXPECT_EQ(screen.row(row), expected) << "row " << row << "\n" << screen.dump();
        }
    }
    const long long after_reading = gauge_at(screen, 4);
    const long long after_release = gauge_at(screen, 7);
    EXPECT_LT(after_reading, after_release);  // the records held while reading are given back
    EXPECT_EQ(screen.row(16), kRule);
    EXPECT_EQ(screen.row(17), "");
    EXPECT_EQ(screen.row(18), kNamePrompt + name(kObjects));
    EXPECT_EQ(screen.row(19), kNormalsPrompt + "Y");
    EXPECT_EQ(screen.row(20), "");
    EXPECT_EQ(screen.row(21), "Reading vertices and faces... done");
    EXPECT_EQ(screen.row(22), "Calculating normals...        done");
    EXPECT_EQ(screen.row(23), "Creating file many.qmx...     done");
    EXPECT_EQ(screen.row(24), "Deallocating memory...        done");
    EXPECT_EQ(screen.row(25), "");
    const auto bytes = dir.read("many.qmx");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 24u + 24u * kBigVertices + 24u);
}

// A pane of `columns` whose polyfold is started at a shell with job control.
PaneOptions job_control_pane(int columns) {
    PaneOptions pane;
    pane.columns = columns;
    pane.job_control = true;
    return pane;
}

// Ctrl-Z at the name prompt stops polyfold with the terminal's own modes
// back.
TEST_F(E2ETerminal, CtrlZAtNamePromptGivesTheTerminalBack) {
    copy_sample(dir);
    TerminalRun& run = start({"scene.asc"}, job_control_pane(80));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    run.type("Bo");
    ASSERT_TRUE(run.wait_for_row(17, kNamePrompt + "Bo")) << run.capture().dump();
    ASSERT_TRUE(run.suspend()) << run.capture().dump();
    run.type("stty -a > stopped.txt; echo stopped");
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_text("stopped")) << run.capture().dump();
    const std::string stopped = dir.read("stopped.txt").value_or("");
    EXPECT_TRUE(modes_are_cooked(stopped)) << stopped;
}

// After "fg" the screen is drawn again and the dialogue goes on where it was.
TEST_F(E2ETerminal, FgAfterCtrlZResumesTheDialogue) {
    copy_sample(dir);
    TerminalRun& run = start({"scene.asc"}, job_control_pane(80));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    run.type("Bo");
    ASSERT_TRUE(run.wait_for_row(17, kNamePrompt + "Bo")) << run.capture().dump();
    ASSERT_TRUE(run.suspend()) << run.capture().dump();
    run.resume();
    // Back in the dialogue: the screen is the program's again, with what was
    // typed, and the shell's lines below it are gone.
    ASSERT_TRUE(run.wait_for([](const PaneCapture& c) {
        for (int row = 18; row <= 25; ++row) {
            if (!c.row(row).empty()) {
                return false;
            }
        }
        return c.row(17) == kNamePrompt + "Bo";
    })) << run.capture().dump();
    EXPECT_EQ(run.capture().row(12), kSampleTableRows[0]);
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("x01");
    run.press("Enter");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    run.type("n");
    expect_exit(run, 0);
    EXPECT_EQ(run.capture().row(22), "Deallocating memory...        done") << run.capture().dump();
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

// The same on a terminal too narrow for the screen: after "fg" the shell's
// lines stand below the prompt, so the line typed so far is shown again on
// a row of its own, and its editing goes on there.
TEST_F(E2ETerminal, FgAfterCtrlZOnANarrowTerminalShowsTheTypedLineAgain) {
    copy_sample(dir);
    TerminalRun& run = start({"scene.asc"}, job_control_pane(60));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_text("Enter object name you want to convert:"))
        << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("Boxxx");
    ASSERT_TRUE(run.wait_for_text(kNamePrompt + "Boxxx")) << run.capture().dump();
    ASSERT_TRUE(run.suspend()) << run.capture().dump();
    run.resume();
    ASSERT_TRUE(run.wait_for_text("Boxxx")) << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.press("BSpace");
    run.press("BSpace");
    run.type("01");
    ASSERT_TRUE(run.wait_for_text("Box01")) << run.capture().dump();
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_text("Create normals? (Y/N)")) << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("n");
    expect_exit(run, 0);
    EXPECT_TRUE(run.wait_for_text("Deallocating memory...        done")) << run.capture().dump();
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

// A terminating signal at a prompt, where the terminal is in raw mode, ends
// the run by that signal and leaves the terminal's modes as they were.
TEST_F(E2ETerminal, TerminationSignalsRestoreTheTerminal) {
    std::vector<int> signals{SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, SIGRTMIN, SIGABRT};
#ifndef POLYFOLD_SANITIZED
    signals.push_back(SIGSEGV);  // the sanitizer keeps the fault signals for its reports
#endif
    for (const int sig : signals) {
        TempDir dir;
        copy_sample(dir);
        TerminalRun run(dir, {"scene.asc"});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
        const int pid = run.polyfold_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, sig), 0);
        const auto status = run.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << run.capture().dump();
        EXPECT_EQ(*status, 128 + sig);
        EXPECT_TRUE(modes_are_cooked(run.modes_after_exit())) << run.modes_after_exit();
        EXPECT_FALSE(dir.exists("scene.qmx"));
    }
}

// A signal that polyfold was started with ignored (nohup ignores SIGHUP)
// stays ignored: the dialogue goes on and the mesh is written.
TEST_F(E2ETerminal, SignalIgnoredAtTheStartStaysIgnored) {
    copy_sample(dir);
    PaneOptions pane;
    pane.shell_setup = "trap '' HUP; ";
    TerminalRun& run = start({"scene.asc"}, pane);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    const int pid = run.polyfold_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    run.type("Box01\r");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    run.type("n");
    expect_exit(run, 0);
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

// A named pipe that nobody writes yet: polyfold does not wait for a writer,
// it refuses the pipe at once, on the row below the "Converting file" line.
TEST_F(E2ETerminal, APipeIsRefusedWithoutWaitingForItsWriter) {
    ASSERT_EQ(::mkfifo(dir.file("wait.asc").c_str(), 0600), 0);
    TerminalRun& run = start({"wait.asc"});
    ASSERT_TRUE(run.started());
    expect_exit(run, 1);
    EXPECT_EQ(run.capture().row(8),
              "ERROR: File wait.asc must be a regular file: it is read more than once!")
        << run.capture().dump();
}

// A runtime error after a progress line (the mesh file is a link to a full
// device): the report on standard error starts on the row below that line.
TEST_F(E2ETerminal, RuntimeErrorStandsBelowTheProgressLine) {
    copy_sample(dir);
    ASSERT_EQ(::symlink("/dev/full", dir.file("scene.qmx").c_str()), 0);
    TerminalRun& run = start({"scene.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 17, kNamePrompt));
    run.type("Box01\r");
    ASSERT_TRUE(at_prompt(run, 18, kNormalsPrompt));
    run.type("n");
    expect_exit(run, 101);
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(20), "Reading vertices and faces... done");
    EXPECT_EQ(screen.row(21), "Creating file scene.qmx...");
    EXPECT_EQ(screen.row(22), "Runtime error 101: disk full (writing scene.qmx)");
    expect_empty_rows(screen, 23, 25);
}

// Ctrl-C while the scene is still being read (here a file whose first object
// is followed by a terabyte of holes, which the scan takes minutes to read):
// the screen so far is in view, "^C" stands on the line below it, not at the
// memory read-out where the cursor last was, and the terminal's modes come
// back.
TEST_F(E2ETerminal, InterruptWhileScanning) {
    dir.write("slow.asc", "Named object: \"Slow\"\r\nTri-mesh, Vertices: 3  Faces: 1\r\n");
    ASSERT_EQ(::truncate(dir.file("slow.asc").c_str(), off_t{1} << 40), 0);
    TerminalRun& run = start({"slow.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for([](const PaneCapture& c) {
        return c.row(8).starts_with("Memory available: ");
    })) << run.capture().dump();
    run.press("C-c");
    expect_exit(run, 255);
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(7), "Converting file slow.asc");
    EXPECT_EQ(screen.row(8).find("^C"), std::string::npos) << screen.dump();
    EXPECT_EQ(screen.row(9), "^C") << screen.dump();
    expect_empty_rows(screen, 10, 25);
}

// The file ends inside the chosen object: the gauge has moved the cursor to
// row 8 while reading, and the error still stands directly below the open
// progress line.
TEST_F(E2ETerminal, ErrorAfterReadingStandsBelowTheProgressLine) {
    dir.write("cut.asc",
              "Named object: \"Cut\"\r\nTri-mesh, Vertices: 3 Faces: 1\r\nVertex list:\r\n"
              "Vertex 0: X: 1 Y: 2 Z: 3\r\nVertex 1: X: 4 Y: 5 Z: 6\r\n");
    TerminalRun& run = start({"cut.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(at_prompt(run, 15, kNamePrompt));
    run.type("Cut\r");
    ASSERT_TRUE(at_prompt(run, 16, kNormalsPrompt));
    run.type("y");
    expect_exit(run, 1);
    const PaneCapture screen = run.capture();
    EXPECT_EQ(screen.row(12),
              "| Cut               | 3                  | 1                 | NO              |");
    EXPECT_EQ(screen.row(16), kNormalsPrompt + "Y");
    EXPECT_EQ(screen.row(17), "");
    EXPECT_EQ(screen.row(18), "Reading vertices and faces...");
    EXPECT_EQ(screen.row(19), "ERROR: File cut.asc ends before the last vertex of object Cut!");
    EXPECT_TRUE(screen.row(8).starts_with("Memory available: ")) << screen.dump();
    expect_empty_rows(screen, 20, 25);
    EXPECT_FALSE(dir.exists("cut.qmx"));
}

// A terminal narrower than 80 columns gets the transcript. The name is
// typed with the editing keys: each key shows at once, Esc and Backspace
// take back what they remove, and the line holds what is left.
TEST_F(E2ETerminal, NarrowTerminalShowsTheEditingAsItHappens) {
    copy_sample(dir);
    PaneOptions pane;
    pane.columns = 60;
    TerminalRun& run = start({"scene.asc"}, pane);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_text("Enter object name you want to convert:"))
        << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("abc");
    ASSERT_TRUE(run.wait_for_text(kNamePrompt + "abc")) << run.capture().dump();
    run.press("Escape");
    ASSERT_TRUE(run.wait_for_text("Enter object name you want to convert:"))
        << run.capture().dump();
    run.type("Boxx");
    run.press("BSpace");
    run.type("01");
    ASSERT_TRUE(run.wait_for_text(kNamePrompt + "Box01")) << run.capture().dump();
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_text("Create normals? (Y/N)")) << run.capture().dump();
    run.type("n");
    expect_exit(run, 0);
    EXPECT_TRUE(run.wait_for_text("Deallocating memory...        done")) << run.capture().dump();
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

// Standard output to a file while the answers are typed at the terminal:
// the terminal echoes the typing in its own line mode, and the transcript
// holds the name as the editing rules leave it (Esc clears what came before).
TEST_F(E2ETerminal, TranscriptToAFileHoldsTheNameTypedAtTheTerminal) {
    copy_sample(dir);
    PaneOptions pane;
    pane.output_file = "out.txt";
    TerminalRun& run = start({"scene.asc"}, pane);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(wait_until([&] {
        return dir.read("out.txt").value_or("").find(kNamePrompt) != std::string::npos;
    })) << dir.read("out.txt").value_or("");
    run.type("abc");
    run.press("Escape");
    run.type("Box01");
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_key_read()) << run.capture().dump();
    run.type("y");
    expect_exit(run, 0);
    const std::string out = dir.read("out.txt").value_or("");
    EXPECT_NE(out.find("\n" + kNamePrompt + "Box01\n" + kNormalsPrompt + "Y\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

}  // namespace
}  // namespace polyfold::e2e
