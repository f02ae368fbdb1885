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

// The lines of the usage block after its empty first line.
std::vector<std::string> usage_lines();

// The banner's wording is the program's own; its shape is fixed: five
// non-empty lines within 80 columns, the first naming what is converted.
void expect_banner(const std::vector<std::string>& lines);

}  // namespace polyfold::support
