/*
 * Composes the text that tests expect on screen by joining the header's constants with a few
 * arguments. The pieces chain in screen order: sample_up_to_table puts the opening lines, the
 * memory line and the table together, and answer_lines and conversion_lines supply what follows.
 * Because the memory line holds a placeholder, a real transcript has to pass through
 * mask_free_memory before it is compared.
 */
#include "tests/support/program_text.h"

#include <gtest/gtest.h>

#include <regex>

namespace polyfold::support {

std::string mask_free_memory(const std::string& transcript) {
    static const std::regex memory("Memory available: [0-9]+ KBytes");
    return std::regex_replace(transcript, memory, "Memory available: <KB> KBytes");
}

std::string opening_lines(const std::string& file) {
    return "\nConverting file " + file + "\n";
}

std::string sample_table_lines() {
    std::string text = kRule + "\n" + kTableHeading + "\n" + kTableSeparator + "\n";
    for (const std::string& row : kSampleTableRows) {
        text += row + "\n";
    }
    return text + kRule + "\n\n";
}

std::string sample_up_to_table(const std::string& file) {
    return opening_lines(file) + kMemoryLine + sample_table_lines();
}

std::string answer_lines(const std::string& name, char answer) {
    return kNamePrompt + name + "\n" + kNormalsPrompt + answer + "\n";
}

std::string conversion_lines(const std::string& creating_line, bool normals) {
    // answer_lines already ends its last line, so this leading line end yields an empty row.
    std::string text = "\nReading vertices and faces... done\n";
    if (normals) {
        // Eight blanks after 22 characters put "done" in the column that 29 characters and one
        // blank reach above.
        text += "Calculating normals...        done\n";
    }
    return text + creating_line + "\nDeallocating memory...        done\n";
}

std::string usage_error(const std::string& what) {
    return "polyfold: " + what + " (see polyfold --help)\n";
}

std::vector<std::string> usage_lines() {
    return {
        "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>",
        kSquare + "normal_size: tell how big your normals are, default 256.",
        kSquare + "eye_distance: tell you how far object is from viewer's eye, default 256",
        kSquare + "z_offset: connected with eye_distance, tell you how big object is, default 512",
        kSquare + "scale: tell how much to scale object,default 1 - no scale",
    };
}

void expect_banner(const std::vector<std::string>& lines) {
    // A wrong count returns here, before lines[0] could be read from an empty vector.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("3D Studio ASCII"), std::string::npos) << lines[0];
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), 79u) << line;
    }
}

}  // namespace polyfold::support
