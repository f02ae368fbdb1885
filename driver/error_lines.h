// The error lines that end a run with status 1 (from "ERROR..." or "File
// ... may not be correct" to the end of the run). They go to the console
// like every line, and when standard output is not a terminal (a log, a
// pipe) also to standard error, so that a script that keeps the transcript
// quiet still sees why the run failed. The copy shows the same characters
// as the transcript, one line per message, not cut at 80 columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "asc/directory_scan.h"
#include "console/console.h"
#include "mesh/mesh_store.h"

namespace polyfold {

void error_text(Console& console, std::string_view text);
void error_highlighted(Console& console, std::string_view text);
void error_char(Console& console, unsigned char ch);
void error_line_end(Console& console);
void error_line(Console& console, std::string_view text);  // the text, then the line end

// A warning about a run that still succeeds goes where the error lines go:
// the console, and standard error when standard output is not a terminal.
void warning_line(Console& console, std::string_view text);

// The line behind "File ... may not be correct .asc file" when a lenient
// scan would read the file; empty when it would not either.
std::string lenient_hint(const LenientFinding& finding);

// How many Tri-mesh objects a strict scan left out that the lenient reading
// of the same pass found (none after a lenient scan), and the words that say
// so: "18 Tri-mesh objects left out, which only --lenient reads".
std::uint64_t left_out_count(const ObjectDirectory& dir, const LenientFinding& lenient_reading,
                             bool lenient);
std::string left_out_text(std::uint64_t count);

}  // namespace polyfold
