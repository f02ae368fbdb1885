// The console's test support: a console that writes into a buffer the test
// reads back and reads its keys from bytes the test gives. It is opened by
// the same setup as the process's console, with files in place of the
// terminal, so a test sees every byte the renderer would send.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/console_internal.h"

namespace polyfold {

struct TestConsoleSetup {
    RendererKind renderer = RendererKind::transcript;
    int rows = kDefaultScreenRows;
    std::string input{};  // the keys typed, as bytes; the end of input follows them
    // As if the keys came from a terminal: raw keys and the pause that tells
    // a lone Esc from a sequence.
    bool in_is_terminal = false;
    bool out_is_terminal = false;  // as if the output went to a terminal
    int out_columns = 0;           // that terminal's width; 0 when unknown
};

// A test console and the two files behind it, closed at the end.
struct TestConsole {
    Console console;
    int out_fd = -1;
    int in_fd = -1;
    std::size_t taken = 0;  // output bytes already returned by take_output

    explicit TestConsole(const TestConsoleSetup& setup = {});
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
};

// Flushes the console and returns the bytes it has written since the last
// call.
std::string take_output(TestConsole& test);

}  // namespace polyfold
