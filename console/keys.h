// Key input: bytes from the keyboard side, with the short pause that tells a
// lone Esc from the start of a sequence; escape sequences of cursor and
// function keys become PC scan codes, and typed UTF-8 becomes CP437.
#pragma once

#include <string>
#include <vector>

namespace polyfold {

struct Console;

// read_key's result when the input has ended and no key can come.
inline constexpr int kEndOfInput = -1;

// The keyboard side of a console: bytes from `fd` (-1: none, every read is
// the end of input), decoded into keys.
struct KeyInput {
    int fd = -1;
    bool is_terminal = false;
    // A line is typed in the terminal's own line mode: the transcript goes
    // elsewhere, and the terminal's echo shows the typing.
    bool lines_by_terminal = false;
    std::vector<int> queue;  // keys decoded but not yet returned
    std::string pushback;    // bytes read ahead but not yet decoded
};

// One key without echo: a CP437 character, or 0 followed on the next call by
// a PC scan code for cursor and function keys, or kEndOfInput.
int read_key(Console& console);

// A key as read_key gives it, after sending what is pending; `raw` puts a
// terminal in raw mode first, or else its own line mode hands the keys over
// a line at a time.
int next_key(Console& console, bool raw);

// Drops the keys typed ahead, once the dialogue has read all it asks for:
// at the terminal they would otherwise go to the shell behind the program,
// which would run them as a command. Only keys read from the terminal are
// dropped, and only while the program is in the terminal's foreground: keys
// from a pipe or a file, and a run in the background, leave the terminal's
// input alone.
void discard_typeahead(Console& console);

}  // namespace polyfold
