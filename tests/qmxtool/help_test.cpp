// qmxtool's help: every command's, every line of it within 80 columns, and
// the short version option.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qmxtool/support.h"

namespace polyfold::qmxtool_test {
namespace {

// The commands that `qmxtool --help` lists under "Subcommands:".
std::vector<std::string> listed_commands(const std::string& help) {
    std::vector<std::string> commands;
    std::istringstream lines(help);
    bool in_list = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Subcommands:") {
            in_list = true;
        } else if (in_list && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
            // A command's line has exactly two blanks before its name; deeper indented lines are
            // wrapped descriptions and are passed over. For "  info  Shows", find gives 6, so
            // substr(2, 4) is "info". With no blank after the name, the count is huge and substr
            // stops at the line's end.
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (in_list && line.empty()) {
            // The first empty line ends the list, so indented lines of later sections are not
            // taken for commands.
            in_list = false;
        }
    }
    return commands;
}

TEST(QmxtoolHelp, EveryLineOfEveryCommandsHelpFitsIn80Columns) {
    TempDir dir;
    const ProcessResult top = run_qmxtool({"--help"}, dir.path());
    ASSERT_EQ(top.status, 0);
    const std::vector<std::string> commands = listed_commands(top.out);
    // Were the heading not found, the list would be empty and the loop below would check the
    // top-level help alone.
    EXPECT_GE(commands.size(), 3u) << top.out;
    for (const char* known : {"info", "export", "render"}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), known), commands.end()) << known;
    }
    std::vector<std::vector<std::string>> runs{{"--help"}};
    for (const std::string& c : commands) {
        runs.push_back({c, "--help"});
    }
    for (const std::vector<std::string>& args : runs) {
        const ProcessResult r = run_qmxtool(args, dir.path());
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
        std::istringstream lines(r.out);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            // getline has removed the newline, so the 80 is text alone, counted in bytes.
            EXPECT_LE(line.size(), 80u) << args[0] << ": " << line;
        }
        // Empty output would pass the width check without a single comparison.
        EXPECT_GT(count, 3) << args[0];
    }
}

TEST(QmxtoolHelp, DashVIsTheVersion) {
    TempDir dir;
    const ProcessResult v = run_qmxtool({"-V"}, dir.path());
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string("qmxtool ") + POLYFOLD_VERSION + "\n");
    EXPECT_EQ(run_qmxtool({"--version"}, dir.path()).out, v.out);
}

}  // namespace
}  // namespace polyfold::qmxtool_test
