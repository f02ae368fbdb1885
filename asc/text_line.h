// What a line of the scene text is, for the reader (asc/text_file.h), the
// byte scan under it (asc/line_scan.h) and the fields of a line
// (asc/line_fields.h) alike: a line ends at a CR, an LF or a CR LF taken
// together and keeps at most kMaxLineLength characters; a Ctrl-Z ends the
// text like the end of the file.
#pragma once

#include <cstddef>

namespace polyfold {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr char kCtrlZ = 26;

}  // namespace polyfold
