// The fixed pieces of what polyfold shows, written out as it shows them, for
// the tests that compare its screens and transcripts.
#pragma once

#include <string>
#include <vector>

namespace polyfold::support {

inline const std::string kSquare = "\xE2\x96\xA0";  // the option bullet, U+25A0
inline const std::string kRule(80, '-');
inline const std::string kTableHeading =
    "| Object name       | Number of vertices | Number of faces   | Create normals  |";
inline const std::string kTableSeparator =
    "|-------------------|--------------------|-------------------|-----------------|";
inline const std::string kNamePrompt = "Enter object name you want to convert: ";
inline const std::string kNormalsPrompt = "Create normals? (Y/N) ";

// The object table's rows of the sample scene (see sample_scene).
inline const std::vector<std::string> kSampleTableRows = {
    "| Box01             | 8                  | 12                | NO              |",
    "| Front Wall        | 4                  | 2                 | NO              |",
    "| Pyramid           | 5                  | 6                 | NO              |",
};

// A file name of 64 characters: behind "Converting file " it fills a line of
// 80 columns exactly.
inline const std::string kName64 = std::string(60, 'n') + ".asc";

// Pieces of the transcript, the plain lines that polyfold writes to a pipe
// or a file, with the free memory masked as mask_free_memory leaves it.

// `transcript` with the number of every "Memory available: " line replaced
// by <KB>: it depends on the machine.
std::string mask_free_memory(const std::string& transcript);
inline const std::string kMemoryLine = "Memory available: <KB> KBytes\n";

// The empty line and the progress line of a file whose name has at most 63
// characters.
std::string opening_lines(const std::string& file);

// The sample scene's table, directly below the memory line (the scan's
// gauge redraws left the cursor on that line's row), and the empty row below
// it: the closing rule fills its line, so the wrap and then the line end
// follow.
std::string sample_table_lines();

// The transcript of the sample scene in `file` from its progress line to
// the empty line below the table.
std::string sample_up_to_table(const std::string& file = "scene.asc");

// The two answers as they are echoed, for a name of at most 41 characters.
std::string answer_lines(const std::string& name, char answer);

// The conversion lines after the answers, with the line of the mesh file as
// given; " done" at column 30 (24 for the release line plus seven blanks),
// so every "done" starts at column 31.
std::string conversion_lines(const std::string& creating_line, bool normals);

// The lines of the usage block after its empty first line.
std::vector<std::string> usage_lines();

// The one line of a command line that polyfold refuses, on standard error.
std::string usage_error(const std::string& what);

// The banner's wording is the program's own; its shape is fixed: five
// non-empty lines within 80 columns, the first naming what is converted.
void expect_banner(const std::vector<std::string>& lines);

}  // namespace polyfold::support
