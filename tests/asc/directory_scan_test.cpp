/*
 * Runs scan_directory over small scene texts and checks the objects and entries it leaves in an
 * ObjectDirectory. One test compares the entry chain with a table of hand-written results; another
 * compares objects and entries with a deliberately simple model that works on lines already split,
 * at many buffer sizes. The rest cover the link between objects and entries, memory accounting and
 * change callbacks, partly with several threads. Each run starts with a fresh directory, because
 * the scan compares every name with the entry made last, and results are copied out before
 * release_all ends the directory's contents.
 */
#include "asc/directory_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/asc/split_texts.h"
#include "tests/support/scene_text.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

using support::join;
using support::TempDir;

// These two lines in direct succession make one object: the name comes from the first, the counts
// 8 and 12 from the second.
const std::string kBox = "Named object: \"Box01\"";
const std::string kMesh = "Tri-mesh, Vertices: 8     Faces: 12";

// One entry as the table expects it. The line is that of the Tri-mesh line, counted from 1, not
// that of the header above it, and the counts are the low 16 bits.
struct Expected {
    std::string name;
    std::uint64_t line;
    std::uint16_t vertices;
    std::uint16_t faces;
    // The defaulted comparison covers every field, so whole vectors can be compared and a field
    // added later is checked too.
    bool operator==(const Expected&) const = default;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type; a failed comparison then shows readable entries.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{\"" << e.name << "\", line " << e.line << ", " << e.vertices << ", " << e.faces << "}";
}

// The flag `seen` is the expected return value of the scan. It is kept apart from the entries
// because it can be true while there are none: a first object with an empty name is seen but
// creates no entry.
struct ScanCase {
    const char* label;
    std::string bytes;
    bool seen;
    std::vector<Expected> entries;
};

// The line `number` (1-based) must start at `offset`, counted with the same
// line rule as the scan.
void expect_line_starts_at(const std::string& path, std::uint64_t number, std::uint64_t offset) {
    // Opens the file anew, since the scan has closed its own handle by the time this is called.
    TextFile file;
    ASSERT_TRUE(open_text_file(file, path));
    for (std::uint64_t i = 1; i < number; ++i) {
        read_text_line(file);
    }
    EXPECT_EQ(next_line_offset(file), offset) << "line " << number;
    // The offset alone could agree by accident on a wrong line number, so the line's text is
    // checked as well.
    EXPECT_NE(read_text_line(file).find("Tri-mesh"), std::string_view::npos);
    close_text_file(file);
}

std::string filler(int lines) {
    return std::string(static_cast<std::size_t>(lines), '\n');
}

TEST(DirectoryScan, FindsEveryNamedTriMeshObjectWithItsCounts) {
    const std::vector<ScanCase> cases = {
        {"one object",
         join({"Ambient light color: Red=0.3", "", kBox, kMesh, "Vertex list:"}),
         true,
         {{"Box01", 4, 8, 12}}},
        {"an object of another kind",
         join({"Named object: \"Camera01\"", "Camera (lens)"}),
         false,
         {}},
        {"adjacent duplicates give one entry, the first",
         join({kBox, kMesh, kBox, "Tri-mesh, Vertices: 3 Faces: 1"}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"other kinds between duplicates change nothing",
         join({kBox, kMesh, "Named object: \"Light\"", "Direct light", kBox, kMesh}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"duplicates separated by another mesh give two entries",
         join({kBox, kMesh, "Named object: \"Ball\"", "Tri-mesh, Vertices: 5 Faces: 6", kBox,
               "Tri-mesh, Vertices: 7 Faces: 9"}),
         true,
         {{"Box01", 2, 8, 12}, {"Ball", 4, 5, 6}, {"Box01", 6, 7, 9}}},
        {"an empty name first creates nothing but sets the flag",
         join({"Named object: \"\"", kMesh}),
         true,
         {}},
        {"an empty name after a named entry is an entry",
         join({"Named object: \"\"", kMesh, kBox, kMesh, "Named object: \"\"",
               "Tri-mesh, Vertices: 1 Faces: 2"}),
         true,
         {{"Box01", 4, 8, 12}, {"", 6, 1, 2}}},
        {"a header as the last line",
         join({kBox, kMesh, "Named object: \"Last\""}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"a header as the last line, no line end", kBox, false, {}},
        {"a header followed by a header",
         join({"Named object: \"First\"", "Named object: \"Second\"", kMesh}),
         false,
         {}},
        {"the second header is only the first one's Tri-mesh line",
         join({"Named object: \"First\"", "Named object: \"Tri-mesh\"", kMesh}),
         true,
         {{"First", 2, 0, 0}}},
        {"a name with blanks",
         join({"Named object: \"Front Wall\"", kMesh}),
         true,
         {{"Front Wall", 2, 8, 12}}},
        {"the header anywhere in its line",
         join({"  xx Named object: \"In\" tail", kMesh}),
         true,
         {{"In", 2, 8, 12}}},
        {"no closing quote: the name runs to the line end",
         join({"Named object: \"Open end  ", kMesh}),
         true,
         {{"Open end  ", 2, 8, 12}}},
        {"the character at p + 14 is skipped unseen",
         join({"Named object: XY\"Z", kMesh}),
         true,
         {{"Y", 2, 8, 12}}},
        {"a line that ends before p + 15 gives an empty name",
         join({kBox, kMesh, "Named object: ", kMesh, "Named object: \"", kMesh}),
         true,
         {{"Box01", 2, 8, 12}, {"", 4, 8, 12}}},
        {"a header longer than 255 characters: the name is cut with it",
         join({"Named object: \"" + std::string(300, 'n') + "\"", kMesh}),
         true,
         {{std::string(255 - 15, 'n'), 2, 8, 12}}},
        {"the searches keep case",
         join({"Named Object: \"Upper\"", kMesh, "Named object: \"Lower\"",
               "tri-mesh, Vertices: 1"}),
         false,
         {}},
        {"counts without blanks",
         join({kBox, "Tri-mesh, Vertices:8 Faces:12"}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"counts behind tabs and several blanks",
         join({kBox, "Tri-mesh, Vertices:\t 8\tFaces:   12"}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"counts keep their low 16 bits",
         join({kBox, "Tri-mesh, Vertices: 65536     Faces: 65537"}),
         true,
         {{"Box01", 2, 0, 1}}},
        {"a count beyond 32 bits reads as 0",
         join({kBox, "Tri-mesh, Vertices: 99999999999 Faces: 65535"}),
         true,
         {{"Box01", 2, 0, 65535}}},
        {"no colon: both counts 0", join({kBox, "Tri-mesh 8 12"}), true, {{"Box01", 2, 0, 0}}},
        {"no second colon: the face count is 0",
         join({kBox, "Tri-mesh, Vertices: 8"}),
         true,
         {{"Box01", 2, 8, 0}}},
        {"the first colon of the line is the vertex count's",
         join({kBox, "Tri-mesh, Vertices 8 Faces: 12 Extra: 3"}),
         true,
         {{"Box01", 2, 12, 3}}},
        {"no digits behind a colon",
         join({kBox, "Tri-mesh, Vertices: x Faces: 4"}),
         true,
         {{"Box01", 2, 0, 4}}},
        {"LF-only line ends",
         join({"", kBox, kMesh, "Vertex list:"}, "\n"),
         true,
         {{"Box01", 3, 8, 12}}},
        {"CR-only line ends", join({"", kBox, kMesh}, "\r"), true, {{"Box01", 3, 8, 12}}},
        {"mixed line ends",
         "\r\n" + kBox + "\n" + kMesh + "\r\nx\rNamed object: \"B\"\n" + kMesh,
         true,
         {{"Box01", 3, 8, 12}, {"B", 6, 8, 12}}},
        {"a blank line between header and Tri-mesh line", join({kBox, "", kMesh}), false, {}},
        {"Ctrl-Z ends the text",
         join({kBox, kMesh}) + "\x1A" + join({"Named object: \"B\"", kMesh}),
         true,
         {{"Box01", 2, 8, 12}}},
        {"Tri-mesh lines beyond lines 32,767 and 65,535 are found again there",
         filler(32766) + "Named object: \"Low\"\n" + kMesh + "\n" + filler(65535 - 32768 - 1) +
             "Named object: \"High\"\n" + kMesh + "\n",
         true,
         {{"Low", 32768, 8, 12}, {"High", 65536, 8, 12}}},
    };

    TempDir dir;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("scene.asc", c.bytes);
        TextFile file;
        ASSERT_TRUE(open_text_file(file, path));
        // A new directory for each case: a name left from the case before would make a first
        // "Box01" count as a duplicate.
        ObjectDirectory directory;
        EXPECT_EQ(scan_directory(file, directory), c.seen);
        EXPECT_EQ(file.fd, -1) << "the scan closes the file";

        std::vector<Expected> found;
        for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next) {
            // Name is copied into a std::string here because the entry is gone after release_all.
            found.push_back({e->Name, whole_line(*e), e->VertexCount, e->FaceCount});
            expect_line_starts_at(path, whole_line(*e), e->line_offset);
        }
        // EXPECT rather than ASSERT, so that a mismatch does not skip the release below or the
        // cases that follow.
        EXPECT_EQ(found, c.entries);
        release_all(directory);
    }
}

// An object or an entry in a form that the plain scan and the real one can both fill, with the
// byte offset besides the line number.
struct Found {
    std::string name;
    std::uint64_t line;
    std::uint64_t offset;
    bool joined;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << "{\"" << f.name << "\", line " << f.line << ", offset " << f.offset
        << (f.joined ? ", joined" : "") << "}";
}

// The scan worked out on the lines as split_texts::split gives them, one
// whole line after the other: every object, each marked as joined when it
// has the name of the entry made last.
std::vector<Found> plain_scan(const std::string& bytes, bool& seen) {
    const std::vector<split_texts::Line> lines = split_texts::split(bytes);
    const std::string_view mark = "Named object: ";
    std::vector<Found> found;
    std::string remembered;
    seen = false;
    // The loop has no step of its own: the body moves n by one for an ordinary line and by two for
    // a header, which takes its next line with it.
    for (std::size_t n = 0; n < lines.size();) {
        const std::string& header = lines[n++].text;
        const std::size_t at = header.find(mark);
        if (at == std::string::npos) {
            continue;
        }
        // The mark has 14 characters and one more is skipped without a look, normally the opening
        // quote. In `Named object: XY"Z` the X at 14 is skipped and the name is "Y".
        const std::size_t start = at + mark.size() + 1;
        // The size check keeps substr from throwing when the line ends before the name. Without a
        // closing quote find returns npos, and the huge length that results is clipped to the line
        // end.
        const std::string name =
            start >= header.size() ? "" : header.substr(start, header.find('"', start) - start);
        // After the n++ above, n is the index of the line behind the header; the bound covers a
        // header that is the last line.
        const bool tri_mesh =
            n < lines.size() && lines[n].text.find("Tri-mesh") != std::string::npos;
        // The line is consumed whether or not it is a Tri-mesh line, so a header right behind a
        // header is never read as a header. From here n is also the 1-based number of that line,
        // and n - 1 its index.
        ++n;
        if (!tri_mesh) {
            continue;
        }
        seen = true;
        // `remembered` starts empty, so a leading object without a name counts as joined.
        found.push_back({name, n, lines[n - 1].offset, name == remembered});
        // Reached for Tri-mesh objects only. A light between two objects named "Box01" therefore
        // leaves the name in place, and the second is still joined.
        remembered = name;
    }
    return found;
}

// Whatever the buffer size, from 1 byte up, the scan finds the same objects
// at the same lines and offsets as the plain scan line by line: line ends,
// marks and names split between reads, Ctrl-Z anywhere. The entries are the
// objects that are not joined, in the same order.
TEST(DirectoryScan, EveryBufferSizeFindsTheSameObjects) {
    TempDir dir;
    split_texts::with_every_buffer_size(dir, [](const split_texts::Text& t, TextFile& file) {
        bool seen = false;
        // The expectation comes from the bytes alone, so it is the same for every buffer size and
        // shows any effect of where a read ends.
        const std::vector<Found> expected = plain_scan(t.bytes, seen);
        ObjectDirectory directory;
        EXPECT_EQ(scan_directory(file, directory), seen);
        std::vector<Found> objects;
        for (const SceneObject& o : directory.objects) {
            // Objects are compared with their joined flag, which checks the decision for each one
            // and not just the entries that result.
            objects.push_back({std::string(o.name), o.line, o.line_offset, o.joined});
        }
        EXPECT_EQ(objects, expected);
        std::vector<Found> entries;
        for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next) {
            // An entry carries no joined mark; false matches the expected objects, which are
            // filtered by just that flag below.
            entries.push_back({e->Name, whole_line(*e), e->line_offset, false});
        }
        std::vector<Found> not_joined;
        for (const Found& f : expected) {
            if (!f.joined) {
                not_joined.push_back(f);
            }
        }
        EXPECT_EQ(entries, not_joined);
        release_all(directory);
    });
}

// Every Tri-mesh object is in the list, with the counts of its own line;
// one named as the entry made last is joined into that entry (a leading one
// with an empty name into none) and allocates nothing the read-out counts.
// So does the pass in chunks, wherever it cuts.
TEST(DirectoryScan, ListsEveryObjectAndJoinsFollowersOfOneNameIntoItsEntry) {
    TempDir dir;
    const std::string text =
        join({"Named object: \"\"", "Tri-mesh, Vertices: 1 Faces: 2", kBox, kMesh, kBox,
              "Tri-mesh, Vertices: 3 Faces: 1", "Named object: \"Light\"", "Direct light", kBox,
              "Tri-mesh, Vertices: 5 Faces: 6", "Named object: \"Ball\"",
              "Tri-mesh, Vertices: 70000 Faces: 4", kBox, kMesh});
    const std::string path = dir.write("scene.asc", text);
    // The link to an entry is held as a position instead of a pointer, so that the expected list
    // can be written out in advance.
    struct Object {
        std::string name;
        std::uint64_t line;
        std::int32_t vertices, faces;
        std::uint16_t low_vertices;
        int entry;  // the entry's place in the directory, -1 for none
        bool joined;
        bool operator==(const Object&) const = default;
    };
    const std::vector<Object> expected = {
        {"", 2, 1, 2, 1, -1, true},
        {"Box01", 4, 8, 12, 8, 0, false},
        {"Box01", 6, 3, 1, 3, 0, true},
        {"Box01", 10, 5, 6, 5, 0, true},
        {"Ball", 12, 70000, 4, 4464, 1, false},
        {"Box01", 14, 8, 12, 8, 2, false},
    };
    // The result must not depend on the number of threads, so one expected list serves all four
    // runs.
    for (const int threads : {1, 2, 3, 5}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        MemoryMeter meter;
        meter.available_at_start = 1 << 20;
        ObjectDirectory directory;
        // The meter and the callback are attached before the scan, since it is during the scan
        // that entries are made and counted.
        directory.meter = &meter;
        int redraws = 0;
        directory.on_change = [&] { ++redraws; };
        TextFile file;
        ASSERT_TRUE(open_text_file(file, path));
        EXPECT_TRUE(scan_directory(file, directory, false, threads));

        std::vector<const ObjectEntry*> entries;
        for (const ObjectEntry* e = directory.first; e != nullptr; e = e->next) {
            entries.push_back(e);
        }
        std::vector<Object> objects;
        for (const SceneObject& o : directory.objects) {
            // Looks for the very address in the chain, not for an equal name: "Box01" has two
            // entries, and only the address tells which one an object belongs to.
            const auto at = std::find(entries.begin(), entries.end(), o.entry);
            objects.push_back(
                {std::string(o.name), o.line, o.declared_vertices, o.declared_faces, o.VertexCount,
                 at == entries.end() ? -1 : static_cast<int>(at - entries.begin()), o.joined});
            // The file holds exactly the bytes of `text`, so a file offset can be used as an index
            // into it.
            EXPECT_EQ(text.compare(o.line_offset, 8, "Tri-mesh"), 0) << "line " << o.line;
        }
        EXPECT_EQ(objects, expected);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[1]->declared_vertices, 70000);
        EXPECT_EQ(entries[1]->VertexCount, 4464);
        EXPECT_EQ(entries[1]->FaceCount, 4);
        // Six objects but three entries: joined objects neither trigger the callback nor add to
        // the bytes held.
        EXPECT_EQ(redraws, 3);
        EXPECT_EQ(meter.held, static_cast<std::int64_t>(3 * kEntryBytes));
        release_all(directory);
        // Releasing must empty the object list along with the entries, as the objects point into
        // them.
        EXPECT_TRUE(directory.objects.empty());
    }
}

// Covers the callback with the default arguments and no meter attached.
TEST(DirectoryScan, EveryNewEntryRedrawsTheGauge) {
    TempDir dir;
    const std::string path = dir.write(
        "scene.asc", join({kBox, kMesh, "Named object: \"B\"", kMesh, kBox, kMesh, kBox, kMesh}));
    ObjectDirectory directory;
    int redraws = 0;
    directory.on_change = [&] { ++redraws; };
    TextFile file;
    ASSERT_TRUE(open_text_file(file, path));
    EXPECT_TRUE(scan_directory(file, directory));
    // Four objects, three calls: "Box01", "B" and "Box01" again each make an entry, and the last
    // "Box01" joins the one before it.
    EXPECT_EQ(redraws, 3);
    release_all(directory);
}

}  // namespace
}  // namespace polyfold
