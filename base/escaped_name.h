// An object name as one field of a line of text, in the C escapes that the
// shell's printf %b reads back.
#pragma once

#include <string>
#include <string_view>

namespace polyfold {

// The name's bytes, with a tab written as \t, a backslash as \\, and every
// other control byte and every byte from 0x80 as \xHH, so that a line of
// such fields stays one record and printf %b gives the name back.
std::string escaped_name(std::string_view name);

// The same, appended to `out`; the bytes that need no escape go in runs.
void append_escaped_name(std::string& out, std::string_view name);

}  // namespace polyfold
