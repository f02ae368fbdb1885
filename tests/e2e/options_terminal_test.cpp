// The options at a terminal: tmux panes of 80x25 (tests/e2e/harness.h).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

// The pane runs polyfold as a background job of a shell with job control,
// with the terminal's stop signals at their defaults (the pane may have
// been started with them ignored), and waits for it. A background job that
// changes the terminal's modes or reads from it is stopped, and then wait
// reports the stop or never returns.
const char* const kInBackground =
    "set -m; in_background() { env --default-signal=TTIN,TTOU \"$@\" & wait $!; }; "
    "in_background ";

class E2ETerminalOptions : public TerminalTest {
  protected:
    // polyfold's exit status as a background job in the pane, or nothing
    // while it has not ended; `dir` holds the sample scene.
    std::optional<int> background_status(const std::vector<std::string>& args, int timeout_ms,
                                         bool* cooked) {
        copy_sample(dir);
        PaneOptions pane;
        pane.shell_setup = kInBackground;
        TerminalRun& run = start(args, pane);
        EXPECT_TRUE(run.started());
        const std::optional<int> status = run.wait_for_exit(timeout_ms);
        *cooked = modes_are_cooked(status.has_value() ? run.modes_after_exit() : run.modes_now());
        return status;
    }
};

TEST_F(E2ETerminalOptions, AnsweredRunInTheBackgroundIsNotStopped) {
    bool cooked = false;
    const std::optional<int> status =
        background_status({"--object", "Box01", "--normals", "scene.asc"}, kTimeoutMs, &cooked);
    ASSERT_TRUE(status.has_value()) << "polyfold did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(cooked);
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

// The same job with a question left open is stopped, as any background job
// that reads its terminal: the test above would see it.
TEST_F(E2ETerminalOptions, BackgroundRunThatMustAskIsStopped) {
    bool cooked = false;
    const std::optional<int> status =
        background_status({"--object", "Box01", "scene.asc"}, 3000, &cooked);
    if (status.has_value()) {
        EXPECT_GT(*status, 128) << "ended instead of being stopped";
    }
    EXPECT_FALSE(dir.exists("scene.qmx"));
}

// Error lines go to standard error as well only when standard output is no
// terminal: on the terminal's screen they are seen already.
TEST_F(E2ETerminalOptions, ErrorLinesAreCopiedOnlyAwayFromTheTerminal) {
    for (const bool to_file : {false, true}) {
        SCOPED_TRACE(to_file ? "standard output to a file" : "standard output on the terminal");
        TempDir dir;
        PaneOptions pane;
        pane.shell_setup = "exec 2> err.txt; ";
        if (to_file) {
            pane.output_file = "out.txt";
        }
        TerminalRun run(dir, {"none.asc"}, pane);
        ASSERT_TRUE(run.started());
        const std::optional<int> status = run.wait_for_exit();
        ASSERT_TRUE(status.has_value()) << run.capture().dump();
        EXPECT_EQ(*status, 1);
        const std::string line = "ERROR: File none.asc not found!";
        EXPECT_EQ(dir.read("err.txt"), to_file ? line + "\n" : "");
        if (to_file) {
            EXPECT_TRUE(dir.read("out.txt").value_or("").ends_with("\n" + line + "\n"));
        } else {
            EXPECT_EQ(run.capture().row(8), line) << run.capture().dump();
        }
    }
}

// --all at a terminal: the normals question once, typed, then one block per
// object headed by its name in bold, and the summary at the bottom of the
// scrolled screen.
TEST_F(E2ETerminalOptions, AllObjectsOnTheScreen) {
    copy_sample(dir);
    TerminalRun& run = start({"--all", "scene.asc"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_row(17, kNormalsPrompt.substr(0, kNormalsPrompt.size() - 1)))
        << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("y");
    const std::optional<int> status = run.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "polyfold did not end; screen:\n" << run.capture().dump();
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(modes_are_cooked(run.modes_after_exit()));
    const PaneCapture screen = run.capture();
    const std::vector<std::string> bottom = {
        "Object 3 of 3: Pyramid",
        "Reading vertices and faces... done",
        "Calculating normals...        done",
        "Creating file scene-Pyramid.qmx... done",
        "Deallocating memory...        done",
        "",
        "3 of 3 objects converted",
        "",
    };
    for (std::size_t i = 0; i < bottom.size(); ++i) {
        EXPECT_EQ(screen.row(18 + static_cast<int>(i)), bottom[i]) << screen.dump();
    }
    EXPECT_EQ(screen.bold_runs(18), (std::vector<std::pair<int, std::string>>{{16, "Pyramid"}}));
    EXPECT_EQ(screen.row(12), "Object 2 of 3: Front Wall") << screen.dump();
    EXPECT_EQ(screen.row(15), "Creating file scene-Front_Wall.qmx... done") << screen.dump();
    for (const char* file : {"scene-Box01.qmx", "scene-Front_Wall.qmx", "scene-Pyramid.qmx"}) {
        EXPECT_TRUE(dir.exists(file)) << file;
    }
}

// --all of more objects than a screen holds: the memory read-out keeps to
// its own line and is no longer drawn once that line has scrolled away, so
// no digits land in the blocks that scroll under row 8. Every line reads as
// written, on the screen and in the terminal's history.
TEST_F(E2ETerminalOptions, AllObjectsLeaveEveryBlockReadable) {
    constexpr int kObjects = 6;
    std::vector<std::string> scene;
    for (int i = 1; i <= kObjects; ++i) {
        std::vector<Vec3> vertices;
        for (int v = 0; v < 300; ++v) {  // enough records for the read-out to move
            vertices.push_back({v * 10, v % 2, 0});
        }
        const std::vector<std::string> object =
            support::mesh_object("Obj" + std::to_string(i), vertices, {{0, 1, 2}});
        scene.insert(scene.end(), object.begin(), object.end());
    }
    dir.write("six.asc", support::join(scene));
    TerminalRun& run = start({"--all", "--normals", "six.asc"});
    ASSERT_TRUE(run.started());
    const std::optional<int> status = run.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "polyfold did not end; screen:\n" << run.capture().dump();
    EXPECT_EQ(*status, 0);

    std::vector<std::string> expected = {"Converting file six.asc", "", kRule, kTableHeading,
                                         kTableSeparator};
    for (int i = 1; i <= kObjects; ++i) {
        expected.push_back(
            "| Obj" + std::to_string(i) +
            "              | 300                | 1                 | NO              |");
    }
    expected.insert(expected.end(), {kRule, "", kNormalsPrompt + "Y"});
    for (int i = 1; i <= kObjects; ++i) {
        const std::string name = "Obj" + std::to_string(i);
        expected.insert(
            expected.end(),
            {"", "Object " + std::to_string(i) + " of 6: " + name,
             "Reading vertices and faces... done", "Calculating normals...        done",
             "Creating file six-" + name + ".qmx... done", "Deallocating memory...        done"});
    }
    expected.insert(expected.end(), {"", "6 of 6 objects converted"});

    const PaneCapture all = run.capture_with_history();
    int first = 1;
    while (first <= all.row_count() && all.row(first) != expected.front()) {
        ++first;
    }
    ASSERT_LE(first + static_cast<int>(expected.size()) - 1, all.row_count()) << all.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = first + static_cast<int>(i);
        if (i == 1) {
            // The memory line, with the read-out's last drawing while it was on the screen.
            const std::string memory = all.row(row);
            EXPECT_TRUE(memory.starts_with("Memory available: ") && memory.ends_with(" KBytes") &&
                        memory.find_first_not_of("0123456789", 18) == memory.size() - 7)
                << memory;
            continue;
        }
        EXPECT_EQ(all.row(row), expected[i]) << "line " << i << "\n" << all.dump();
    }
    // The memory line has scrolled off the screen, whose rows are the
    // history's last ones: the summary on row 24, the cursor below it.
    const PaneCapture screen = run.capture();
    const int last = first + static_cast<int>(expected.size()) - 1;
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(screen.row(row), all.row(last - 24 + row)) << "row " << row << "\n"
                                                             << screen.dump();
    }
    EXPECT_EQ(screen.row(24), "6 of 6 objects converted") << screen.dump();
}

}  // namespace
}  // namespace polyfold::e2e
