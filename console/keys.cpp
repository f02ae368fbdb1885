#include "console/keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "base/cp437.h"
#include "base/interrupt.h"
#include "console/console.h"
#include "console/terminal_modes.h"

namespace polyfold {

namespace {

constexpr int kEscTimeoutMs = 50;  // a lone Esc is told from a sequence by this pause
constexpr int kTimedOut = -2;

// What names a key in an escape sequence (its final byte, or its number
// before "~") and the key's PC scan code.
struct KeyCode {
    int key;
    int scan;
};

// The final byte of ESC [ x and ESC O x (a modifier parameter may stand
// before it: ESC [ 1 ; 5 C).
constexpr KeyCode kFinalBytes[] = {
    {'A', 72},  // Up
    {'B', 80},  // Down
    {'C', 77},  // Right
    {'D', 75},  // Left
    {'H', 71},  // Home
    {'F', 79},  // End
    {'P', 59},  // F1
    {'Q', 60},  // F2
    {'R', 61},  // F3
    {'S', 62},  // F4
};

// The number of ESC [ n ~.
constexpr KeyCode kTildeNumbers[] = {
    {1, 71},    // Home
    {7, 71},    // Home
    {2, 82},    // Ins
    {3, 83},    // Del
    {4, 79},    // End
    {8, 79},    // End
    {5, 73},    // PgUp
    {6, 81},    // PgDn
    {11, 59},   // F1
    {12, 60},   // F2
    {13, 61},   // F3
    {14, 62},   // F4
    {15, 63},   // F5
    {17, 64},   // F6
    {18, 65},   // F7
    {19, 66},   // F8
    {20, 67},   // F9
    {21, 68},   // F10
    {23, 133},  // F11
    {24, 134},  // F12
};

// The Linux console's F1 to F5: ESC [ [ x.
constexpr KeyCode kLinuxConsoleKeys[] = {
    {'A', 59}, {'B', 60}, {'C', 61}, {'D', 62}, {'E', 63},
};

// The scan code of `key` in `table`; 0 when the table has no such key.
template <std::size_t N>
int scan_code(const KeyCode (&table)[N], int key) {
    for (const KeyCode& k : table) {
        if (k.key == key) {
            return k.scan;
        }
    }
    return 0;
}

// A signal cut the wait for a byte short: a Ctrl-C is noticed, and after a
// suspend and resume the flush repaints.
void after_signal(Console& c) {
    poll_interrupt();
    flush(c);
}

// One byte of input: a byte, kEndOfInput, or kTimedOut when `timeout_ms` is
// not negative and nothing came in time.
int read_byte(Console& c, int timeout_ms) {
    KeyInput& in = c.input;
    if (!in.pushback.empty()) {
        const auto b = static_cast<unsigned char>(in.pushback.front());
        in.pushback.erase(0, 1);
        return b;
    }
    if (in.fd < 0) {
        return kEndOfInput;
    }
    for (;;) {
        if (timeout_ms >= 0) {
            struct pollfd p {
                in.fd, POLLIN, 0
            };
            const int ready = ::poll(&p, 1, timeout_ms);
            if (ready == 0) {
                return kTimedOut;
            }
            if (ready < 0 && errno == EINTR) {
                after_signal(c);
                continue;
            }
        }
        unsigned char b = 0;
        const ssize_t n = ::read(in.fd, &b, 1);
        if (n == 1) {
            return b;
        }
        if (n < 0 && errno == EINTR) {
            after_signal(c);
            continue;
        }
        return kEndOfInput;  // end of file, or an input that can no longer be read
    }
}

// How long the rest of a sequence may take to come: only a terminal pauses.
int follow_timeout(const Console& c) {
    return c.input.is_terminal ? kEscTimeoutMs : -1;
}

// Reads the rest of an escape sequence whose introducer ("[" or "O") has been
// read; returns its scan code, or 0 for a sequence that means no key.
int decode_sequence(Console& c, int introducer) {
    const int timeout = follow_timeout(c);
    int b = read_byte(c, timeout);
    if (b < 0) {
        return 0;
    }
    if (introducer == 'O') {
        return scan_code(kFinalBytes, b);
    }
    if (b == '[') {
        return scan_code(kLinuxConsoleKeys, read_byte(c, timeout));
    }
    int param = 0;
    bool first_param = true;
    while (b >= 0x20 && b < 0x40) {  // parameter and intermediate bytes
        if (b >= '0' && b <= '9' && first_param) {
            param = param * 10 + (b - '0');
            if (param > 1000) {
                param = 1000;
            }
        } else if (b == ';') {
            first_param = false;
        }
        b = read_byte(c, timeout);
    }
    if (b < 0) {
        return 0;
    }
    return b == '~' ? scan_code(kTildeNumbers, param) : scan_code(kFinalBytes, b);
}

// Decodes the rest of a UTF-8 sequence whose lead byte is `lead_byte` into a
// CP437 byte; -1 when it is not valid UTF-8 or has no CP437 glyph.
int decode_utf8(Console& c, int lead_byte) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(lead_byte));
    if (lead.follow == 0) {
        return -1;
    }
    char32_t cp = lead.bits;
    for (int i = 0; i < lead.follow; ++i) {
        const int b = read_byte(c, follow_timeout(c));
        if (b < 0 || (b & 0xC0) != 0x80) {
            if (b >= 0) {
                c.input.pushback.push_back(static_cast<char>(b));
            }
            return -1;
        }
        cp = (cp << 6) | static_cast<char32_t>(b & 0x3F);
    }
    return cp437_from_unicode(cp);
}

}  // namespace

int next_key(Console& c, bool raw) {
    KeyInput& in = c.input;
    if (!in.queue.empty()) {
        const int key = in.queue.front();
        in.queue.erase(in.queue.begin());
        return key;
    }
    flush(c);
    poll_interrupt();
    if (raw) {
        enter_raw_mode();
    }
    for (;;) {
        const int b = read_byte(c, -1);
        if (b == kEndOfInput) {
            return kEndOfInput;
        }
        if (b == 27) {
            const int next = read_byte(c, follow_timeout(c));
            if (next == '[' || next == 'O') {
                const int code = decode_sequence(c, next);
                if (code == 0) {
                    continue;  // a sequence that is no key of ours
                }
                in.queue.push_back(code);
                return 0;
            }
            if (next >= 0) {
                in.pushback.push_back(static_cast<char>(next));
            }
            return 27;
        }
        if (b == 0) {  // Ctrl-@ has no character either
            in.queue.push_back(3);
            return 0;
        }
        if (b >= 0x80) {
            const int ch = decode_utf8(c, b);
            if (ch < 0) {
                continue;  // not valid UTF-8, or no character of the screen's set
            }
            return ch;
        }
        return b;
    }
}

int read_key(Console& c) {
    return next_key(c, c.input.is_terminal);
}

void discard_typeahead(Console& c) {
    KeyInput& in = c.input;
    if (!in.is_terminal || in.fd < 0) {
        return;
    }
    in.queue.clear();
    in.pushback.clear();
    // A background process that flushed the terminal would be stopped.
    if (tcgetpgrp(in.fd) == getpgrp()) {
        tcflush(in.fd, TCIFLUSH);
    }
}

}  // namespace polyfold
