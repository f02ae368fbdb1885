// Keys typed at the terminal beyond what the dialogue asks for: once the
// normals answer is read they are dropped, so that the shell behind
// polyfold does not take them for a command.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

// "no" and Enter at the question, at an interactive shell: N answers it, and
// the "o" and the Enter behind it do not reach the shell, whose next command
// is the one typed after polyfold has ended.
class E2ETypeahead : public TerminalTest {};

TEST_F(E2ETypeahead, KeysBehindTheAnswerDoNotReachTheShell) {
    copy_sample(dir);
    PaneOptions pane;
    pane.job_control = true;
    TerminalRun& run = start({"scene.asc"}, pane);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_row(17, "Enter object name you want to convert:"))
        << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("Box01");
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_row(18, "Create normals? (Y/N)")) << run.capture().dump();
    ASSERT_TRUE(run.wait_for_key_read());
    run.type("no\r");  // one write: the "o" and the Enter wait while the "n" is read
    const std::optional<int> status = run.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << run.capture().dump();
    EXPECT_EQ(*status, 0);
    run.type("echo next");
    run.press("Enter");
    ASSERT_TRUE(run.wait_for_text("next")) << run.capture().dump();
    const PaneCapture screen = run.capture();
    EXPECT_TRUE(screen.has_row(kNormalsPrompt + "N")) << screen.dump();
    EXPECT_FALSE(screen.has_row("bash: o: command not found")) << screen.dump();
    EXPECT_TRUE(screen.has_row("$ echo next")) << screen.dump();
    EXPECT_TRUE(dir.exists("scene.qmx"));
}

}  // namespace
}  // namespace polyfold::e2e
