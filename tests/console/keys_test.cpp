// Keys as read_key returns them: characters, and the scan codes of the
// keys that send a sequence.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_testing.h"

namespace polyfold {
namespace {

std::vector<int> keys_of(const std::string& input) {
    TestConsole t({.input = input});
    Console& c = t.console;
    std::vector<int> keys;
    for (int key = read_key(c); key != kEndOfInput; key = read_key(c)) {
        keys.push_back(key);
    }
    return keys;
}

TEST(ReadKey, DecodesSequencesIntoScanCodes) {
    struct Case {
        std::string input;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79, 0, 71, 0, 79}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0, 73, 0, 81, 0, 82, 0, 83}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
         {0, 59, 0, 62, 0, 63, 0, 68, 0, 133, 0, 134}},
        {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},
        {"\x1b[1;5C", {0, 77}},  // a modifier does not hide the key
        {"\x1b[99~y", {'y'}},    // an unknown sequence is no key
        {"\x1b", {27}},
        {"\x1bx", {27, 'x'}},
        {"\x1b\x1b[A", {27, 0, 72}},
        {"n\rN\n", {'n', 13, 'N', 10}},
        {"\xc3\xa9\xe2\x96\xa0", {130, 254}},  // é and ■ typed as UTF-8
        {"\xe2\x82\xac"
         "a",
         {'a'}},  // € has no CP437 glyph: not accepted
        {"\xff"
         "b",
         {'b'}},  // not UTF-8
        {std::string("\0", 1) + "c", {0, 3, 'c'}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(keys_of(k.input), k.keys) << "input: " << k.input;
    }
}

}  // namespace
}  // namespace polyfold
