/*
 * Runs a table of names through both forms of the escaping, the one that returns the field and the
 * one that appends it to a line, and expects the same field from each.
 */
#include "base/escaped_name.h"

#include <gtest/gtest.h>

#include <string>

namespace polyfold {
namespace {

TEST(EscapedName, NamesStayOneFieldOfOneLine) {
    struct Case {
        std::string name, field;
    };
    const Case cases[] = {
        {"Box01", "Box01"},
        {"Front Wall", "Front Wall"},
        {"a\tb", "a\\tb"},
        {"back\\slash", "back\\\\slash"},
        {std::string("\x01\x1b\x7f", 3), "\\x01\\x1b\\x7f"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"caf\xc3\xa9 \x82", "caf\\xc3\\xa9 \\x82"},
        {"\\x41", "\\\\x41"},  // a name that spells an escape keeps spelling it
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escaped_name(c.name), c.field) << c.field;
        // The line starts with a raw tab, which has to stay as it is while the name added behind
        // it is escaped.
        std::string line = "before\t";
        append_escaped_name(line, c.name);
        EXPECT_EQ(line, "before\t" + c.field) << c.field;
    }
}

}  // namespace
}  // namespace polyfold
