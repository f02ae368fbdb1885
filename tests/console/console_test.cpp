// The console's facade: writing numbers, and closing a console that was
// never opened.
#include "console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "console/console_testing.h"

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

}  // namespace
}  // namespace polyfold
