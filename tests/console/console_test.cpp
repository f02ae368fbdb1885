// The console's facade: writing numbers, closing a console that was never
// opened, long output sent as it is made, and text written at once as it
// would be character by character.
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

// write_text takes its text a row's piece at a time: the bytes sent, the
// cells, their attributes and the cursor are those of the same characters
// written one by one, wherever the text starts and ends, with glyphs that
// are no ASCII, wraps at column 80, rows that move up, and a part kept out
// of the transcript.
TEST(ScreenModel, TextWrittenAtOnceIsTextWrittenCharacterByCharacter) {
    const std::string glyphs = std::string("box \x01\x7f\x81\xdb\xff") + '\0' + "end";
    const std::string texts[] = {
        std::string(79, 'a'),
        std::string(80, 'b'),
        std::string(81, 'c'),
        std::string(200, 'd'),
        glyphs + std::string(75, 'e') + glyphs,
        std::string(70, 'f') + glyphs + glyphs,
        "del \x7f alone",
        "\x1b[1m esc alone",
        std::string(85, 'g') + '\x80',
    };
    for (const RendererKind kind : {RendererKind::transcript, RendererKind::terminal}) {
        for (const int start : {1, 2, 40, 79, 80}) {
            TestConsole whole({.renderer = kind, .rows = 8});
            TestConsole single({.renderer = kind, .rows = 8});
            for (TestConsole* t : {&whole, &single}) {
                Console& c = t->console;
                for (int round = 0; round < 3; ++round) {
                    goto_xy(c, start, cursor_row(c));
                    for (std::size_t k = 0; k < std::size(texts); ++k) {
                        if (k % 2 == 1) {
                            highlight_on(c);
                        }
                        if (round == 1 && k == 2) {
                            ++c.flow.quiet;  // as a gauge redraw writes
                        }
                        if (t == &whole) {
                            write_text(c, texts[k]);
                        } else {
                            for (const char ch : texts[k]) {
                                write_char(c, static_cast<unsigned char>(ch));
                            }
                        }
                        if (round == 1 && k == 2) {
                            --c.flow.quiet;
                        }
                        highlight_off(c);
                    }
                    line_end(c);
                }
            }
            SCOPED_TRACE(testing::Message() << "from column " << start);
            EXPECT_EQ(take_output(whole), take_output(single));
            EXPECT_EQ(whole.console.screen.col, single.console.screen.col);
            EXPECT_EQ(whole.console.screen.row, single.console.screen.row);
            for (int row = 1; row <= whole.console.screen.rows; ++row) {
                const Cell* a = row_cells(whole.console.screen, row);
                const Cell* b = row_cells(single.console.screen, row);
                EXPECT_TRUE(std::equal(a, a + kScreenColumns, b)) << "row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace polyfold
