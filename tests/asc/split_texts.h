// Small scene texts whose line ends, header marks and Ctrl-Zs fall at every
// kind of place, for the tests that read them with every buffer size from 1
// byte up, and the plain line split that those readings must agree with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "asc/text_file.h"
#include "tests/support/temp_dir.h"

namespace polyfold::split_texts {

inline const std::string kHeader = "Named object: \"Box01\"";
inline const std::string kMesh = "Tri-mesh, Vertices: 8     Faces: 12";
inline const std::string kVertex = "Vertex 12:  X: 313.277682     Y: -222.053995     Z: 262.605119";

struct Text {
    std::string label;
    std::string bytes;
};

// The texts: written out for the places that matter, then mixed from
// pieces by a fixed seed.
inline std::vector<Text> texts() {
    const std::string x241(241, 'x');
    std::vector<Text> all = {
        {"mixed line ends", "\r\n" + kHeader + "\n" + kMesh + "\r\nx\rNamed object: \"B\"\n" +
                                kMesh + "\n\r" + kVertex + "\r\r\n" + kHeader + "\r" + kMesh},
        {"CR LF, duplicates and other kinds",
         kHeader + "\r\n" + kMesh + "\r\n" + kVertex + "\r\nNamed object: \"Cam\"\r\nCamera\r\n" +
             kHeader + "\r\n" + kMesh + "\r\nNamed object: \"B\"\r\n" + kMesh + "\r\n" + kHeader +
             "\r\n" + kMesh + "\r\n"},
        {"LF only", "Ambient\n\n" + kHeader + "\n" + kMesh + "\n" + kVertex + "\n" + kVertex +
                        "\nNamed object: \"Second\"\n" + kMesh + "\n"},
        {"CR only", kVertex + "\r" + kHeader + "\r" + kMesh + "\r" + kVertex + "\r" + kVertex +
                        "\rNamed object: \"Second\"\r" + kMesh},
        {"Ctrl-Z inside a header line", kHeader + "\r\n" + kMesh + "\r\n" + kVertex +
                                            "\r\nNamed obj\x1A" + "ect: \"B\"\r\n" + kMesh},
        {"Ctrl-Z between header and Tri-mesh line",
         kVertex + "\r\nNamed object: \"B\"\r\n\x1A" + kMesh + "\r\n"},
        {"Ctrl-Z between CR and LF", kVertex + "\r\n" + kHeader + "\r\n" + kMesh + "\r\x1A\n" +
                                         "Named object: \"B\"\r\n" + kMesh},
        {"Ctrl-Z at the end of a header line",
         kVertex + "\r\n" + kVertex + "\r\nNamed object: \"B\"\x1A\r\n" + kMesh},
        {"the mark where it just fits and where it is cut",
         x241 + kHeader + "\r\n" + kMesh + "\r\n" + x241 + "y" + "Named object: \"Cut\"\r\n" +
             kMesh + "\r\n" + kVertex},
        {"a long line with capitals N beyond the mark's reach",
         std::string(300, 'a') + std::string(2000, 'N') + "\r\n" + kHeader + "\r\n" + kMesh +
             "\r\n" + std::string(1000, 'b') + "N\x1A" + "c\r\n"},
        {"a long line ended by Ctrl-Z",
         kVertex + "\r\n" + std::string(1500, 'l') + "Named object: \"B\"\x1A\r\n" + kMesh},
        {"capitals N that start no header", "NNNN\r\nNamed objec\r\nNamed object:\"NoBlank\"\r\n" +
                                                kMesh + "\r\nNormal N\r\n" + kHeader + "\r\n" +
                                                kMesh + "\r\n"},
        {"letters j and J that start no header",
         "Major\r\njJjJ\r\nNamed obj\r\n" + kHeader + "\r\n" + kMesh + "\r\nJ" +
             std::string(260, 'j') + "\r\nNamed obJect: \"Mixed\"\r\n" + kMesh + "\r\n"},
        {"a header as the last line",
         kVertex + "\r\n" + kHeader + "\r\n" + kMesh + "\r\n" + "Named object: \"Last\""},
        {"empty lines only", "\r\n\n\r\r\n\n\n\r\r"},
        {"empty", ""},
    };
    // Pieces mixed by a fixed linear congruential generator: long runs
    // without a capital N between headers, and every kind of line end.
    const std::vector<std::string> lines = {kHeader,
                                            kMesh,
                                            kVertex,
                                            kVertex,
                                            kVertex,
                                            kVertex,
                                            "",
                                            "Named object: \"Ball\"",
                                            "Named object: \"\"",
                                            "Named object: \"Cam\"",
                                            "Camera",
                                            "Face 3:    A:0 B:1 C:2 AB:1 BC:1 CA:0",
                                            "NAMED OBJECT: \"Up\"",
                                            "tri-mesh, Vertices: 2 Faces: 1"};
    const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 16) % n);
    };
    for (int t = 0; t < 8; ++t) {
        std::string bytes;
        for (int l = 0; l < 30; ++l) {
            bytes += lines[next(lines.size())];
            bytes += ends[next(ends.size())];
        }
        if (t % 4 == 3) {
            bytes.insert(next(bytes.size()), 1, '\x1A');
        }
        all.push_back({"mixed " + std::to_string(t), bytes});
    }
    return all;
}

struct Line {
    std::string text;      // its first 255 characters
    std::uint64_t offset;  // where it starts
};

// The lines of `bytes`, split by hand: CR, LF and CR LF end a line, a line
// keeps 255 characters, and Ctrl-Z ends the text.
inline std::vector<Line> split(const std::string& bytes) {
    const std::size_t end = std::min(bytes.find('\x1A'), bytes.size());
    std::vector<Line> lines;
    std::size_t i = 0;
    while (i < end) {
        Line line{"", i};
        for (; i < end && bytes[i] != '\r' && bytes[i] != '\n'; ++i) {
            if (line.text.size() < 255) {
                line.text += bytes[i];
            }
        }
        if (i < end) {
            if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') {
                ++i;
            }
            ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

// Calls check(text, file) for every text, with `file` opened on it in `dir`
// for every buffer size from 1 byte to one more than the text's size.
template <typename Check>
void with_every_buffer_size(const support::TempDir& dir, Check check) {
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.label);
        const std::string path = dir.write("split.asc", t.bytes);
        for (std::size_t size = 1; size <= t.bytes.size() + 1; ++size) {
            SCOPED_TRACE("buffer size " + std::to_string(size));
            TextFile file;
            file.read_limit = size;
            ASSERT_TRUE(open_text_file(file, path));
            CloseOnUnwind guard{file};
            check(t, file);
        }
    }
}

}  // namespace polyfold::split_texts
