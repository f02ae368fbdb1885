// The lenient scan: object headers as other exporters write them, and what
// it would find in a file that the strict scan rejects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/text_file.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

// One directory entry reduced to the fields this test compares. The defaulted operator== is what
// lets EXPECT_EQ compare whole vectors of entries.
struct Entry {
    std::string name;
    std::int32_t line;
    std::uint16_t vertices;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this overload through the namespace of Entry and uses it to print entries when
// a comparison fails.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{\"" << e.name << "\", line " << e.line << ", " << e.vertices << "}";
}

struct Scan {
    // What scan_directory returned, kept apart from the entries so that the two can be checked
    // against each other.
    bool seen = false;
    std::vector<Entry> entries;
};

// Runs one pass over the file and copies the directory into plain values. Only scan_directory gets
// the lenient flag; the counts are filled in afterwards from the path.
Scan scan(const std::string& path, bool lenient) {
    Scan result;
    ObjectDirectory dir;
    TextFile file;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a Scan.
    EXPECT_TRUE(open_text_file(file, path));
    result.seen = scan_directory(file, dir, lenient);
    read_declared_counts(path, dir);
    for (const ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        result.entries.push_back({e->Name, e->ObjectLine, e->VertexCount});
    }
    // The entries have to be copied before this call, since the loop above walks the directory's
    // own list.
    release_all(dir);
    return result;
}

// Ends every line with CR LF, the last one too; the case with LF line ends spells out its bytes
// instead.
std::string lines(const std::vector<std::string>& text) {
    std::string joined;
    for (const std::string& line : text) {
        joined += line + "\r\n";
    }
    return joined;
}

const std::string kMesh = "Tri-mesh, Vertices: 8     Faces: 12";

TEST(LenientScan, TakesOtherLayoutsAndLosesNothingOfTheStrictOne) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<Entry> strict;  // seen exactly when not empty here
        std::vector<Entry> lenient;
        LenientFinding finding;  // of the lenient pass
    };
    const Case cases[] = {
        {"an empty line between",
         lines({"Named object: \"A\"", "", kMesh}),
         {},
         {{"A", 3, 8}},
         {1, true, ""}},
        {"empty and blank lines between",
         lines({"x", "Named object: \"A\"", "", " \t", "", kMesh}),
         {},
         {{"A", 6, 8}},
         {1, true, ""}},
        {"Named Object:",
         lines({"Named Object: \"A\"", kMesh}),
         {},
         {{"A", 2, 8}},
         {1, false, "Named Object:"}},
        {"TRI-MESH in a file with LF line ends",
         "Named object: \"A\"\nTRI-MESH, Vertices: 3 Faces: 1\n",
         {},
         {{"A", 2, 3}},
         {1, false, "TRI-MESH"}},
        {"both, and two objects",
         lines({"NAMED OBJECT: \"A\"", "", kMesh, "Named object: \"B\"", "tri-mesh, Vertices: 2"}),
         {},
         {{"A", 3, 8}, {"B", 5, 2}},
         {2, true, "NAMED OBJECT:"}},
        // The strict scan consumes a header's next line whatever it holds;
        // leniently a header there starts anew, so B is found either way.
        {"a header behind an empty line behind a header",
         lines({"Named object: \"A\"", "", "Named object: \"B\"", kMesh}),
         {{"B", 4, 8}},
         {{"B", 4, 8}},
         {1, false, ""}},
        {"a header directly behind a header",
         lines({"Named object: \"A\"", "Named object: \"B\"", kMesh}),
         {},
         {{"B", 3, 8}},
         {1, false, ""}},
        {"empty lines up to the end", lines({"Named object: \"A\"", "", ""}), {}, {}, {}},
        {"a light behind an empty line",
         lines({"Named object: \"L\"", "", "Direct light"}),
         {},
         {},
         {}},
        {"the strict layout",
         lines({"Named object: \"A\"", kMesh, "Named object: \"C\"", "Camera (lens)",
                "Named object: \"B\"", kMesh}),
         {{"A", 2, 8}, {"B", 6, 8}},
         {{"A", 2, 8}, {"B", 6, 8}},
         {2, false, ""}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("s.asc", c.bytes);
        const Scan strict = scan(path, false);
        // An empty expected list thus also demands that the scan returns false.
        EXPECT_EQ(strict.seen, !c.strict.empty());
        EXPECT_EQ(strict.entries, c.strict);
        const Scan lenient = scan(path, true);
        EXPECT_EQ(lenient.seen, !c.lenient.empty());
        EXPECT_EQ(lenient.entries, c.lenient);
        // Works from the path alone, so it is checked independently of the two scans above.
        const LenientFinding finding = find_lenient_objects(path);
        EXPECT_EQ(finding.objects, c.finding.objects);
        EXPECT_EQ(finding.apart, c.finding.apart);
        EXPECT_EQ(finding.spelled_otherwise, c.finding.spelled_otherwise);
    }
}

}  // namespace
}  // namespace polyfold
