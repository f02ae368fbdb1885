// The console's facade: writing numbers, closing a console that was never
// opened, and long output sent as it is made.
#include "console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/console_testing.h"
#include "tests/support/model_terminal.h"

namespace polyfold {
namespace {

TEST(ScreenModel, NumbersAreWrittenInDecimal) {
    TestConsole t;
    Console& c = t.console;
    write_number(c, -2147483648LL);
    write_char(c, ' ');
    write_number(c, 0);
    write_char(c, ' ');
    write_number(c, 65535);
    EXPECT_EQ(row_text(c.screen, 1), "-2147483648 0 65535");
}

// A run that needs no screen leaves its console unopened, and still closes
// it, on some ways out more than once: closing sends nothing, not even to
// the stream it is given (a pipe here, standing in for standard output).
TEST(TerminalRenderer, ConsoleNeverOpenedClosesWithoutOutput) {
    int out[2];
    ASSERT_EQ(::pipe2(out, O_NONBLOCK | O_CLOEXEC), 0);
    Console never_opened;
    never_opened.out_fd = out[1];
    close_console(never_opened);
    close_console(never_opened);
    EXPECT_EQ(never_opened.pending, "");
    char byte = 0;
    const ssize_t got = ::read(out[0], &byte, 1);
    const int read_error = errno;
    EXPECT_EQ(got, -1) << "sent byte " << static_cast<int>(static_cast<unsigned char>(byte));
    EXPECT_EQ(read_error, EAGAIN);
    ::close(out[0]);
    ::close(out[1]);
}

// Bytes the console has sent to its output so far, without a flush.
std::size_t bytes_sent(const TestConsole& t) {
    struct stat st {};
    EXPECT_EQ(::fstat(t.out_fd, &st), 0);
    return static_cast<std::size_t>(st.st_size);
}

// Thousands of lines without a flush, as a table of many objects writes
// them: the bytes go out a few KiB at a time while the lines are written,
// and all of them, in order, make the transcript or the screen they made
// before.
TEST(ScreenModel, LongOutputIsSentAsItIsWritten) {
    for (const RendererKind kind : {RendererKind::transcript, RendererKind::terminal}) {
        TestConsole t({.renderer = kind});
        Console& c = t.console;
        std::string expected;
        std::size_t most_pending = 0;
        for (int i = 0; i < 3000; ++i) {
            const std::string line = "row " + std::to_string(i) + std::string(60, '.');
            write_highlighted(c, line.substr(0, 8));
            write_line(c, line.substr(8));
            expected += line + '\n';
            most_pending = std::max(most_pending, c.pending.size());
        }
        const std::size_t sent = bytes_sent(t);
        EXPECT_GT(sent, std::size_t{100000}) << "sent before any flush";
        EXPECT_LT(most_pending, std::size_t{16384}) << "held at most";
        const std::string output = take_output(t);
        if (kind == RendererKind::transcript) {
            EXPECT_EQ(output, expected);
        } else {
            support::ModelTerminal terminal(c.screen.rows);
            support::replay(terminal, output);
            EXPECT_EQ(support::terminal_difference(terminal, c), "");
            EXPECT_EQ(row_text(c.screen, c.screen.rows - 1), "row 2999" + std::string(60, '.'));
        }
    }
}

}  // namespace
}  // namespace polyfold
