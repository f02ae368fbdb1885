// The lenient scan: object headers as other exporters write them, and what
// the lenient reading finds in a scene that is read strictly, in the same
// pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/text_file.h"
#include "tests/support/pipeline.h"
#include "tests/support/scene_text.h"
#include "tests/support/temp_dir.h"

namespace polyfold {

namespace {

using support::join;

struct Entry {
    std::string name;
    std::uint64_t line;
    std::uint16_t vertices;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this overload through the namespace of Entry and uses it to print entries when
// a comparison fails.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{\"" << e.name << "\", line " << e.line << ", " << e.vertices << "}";
}

struct Scan {
    bool seen = false;
    std::vector<Entry> objects;
    LenientFinding finding;
};

Scan scan(const std::string& path, bool lenient, int threads = 1) {
    Scan result;
    ObjectDirectory dir;
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path));
    result.seen = scan_directory(file, dir, lenient, threads, &result.finding);
    for (const SceneObject& o : dir.objects) {
        result.objects.push_back({std::string(o.name), o.line, o.VertexCount});
    }
    release_all(dir);
    return result;
}

const std::string kMesh = "Tri-mesh, Vertices: 8     Faces: 12";

TEST(LenientScan, TakesOtherLayoutsAndLosesNothingOfTheStrictOne) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<Entry> strict;  // seen exactly when not empty here
        std::vector<Entry> lenient;
    };
    const Case cases[] = {
        {"an empty line between", join({"Named object: \"A\"", "", kMesh}), {}, {{"A", 3, 8}}},
        {"empty and blank lines between",
         join({"x", "Named object: \"A\"", "", " \t", "", kMesh}),
         {},
         {{"A", 6, 8}}},
        {"Named Object:", join({"Named Object: \"A\"", kMesh}), {}, {{"A", 2, 8}}},
        {"TRI-MESH in a file with LF line ends",
         "Named object: \"A\"\nTRI-MESH, Vertices: 3 Faces: 1\n",
         {},
         {{"A", 2, 3}}},
        {"both, and two objects",
         join({"NAMED OBJECT: \"A\"", "", kMesh, "Named object: \"B\"", "tri-mesh, Vertices: 2"}),
         {},
         {{"A", 3, 8}, {"B", 5, 2}}},
        // The strict scan consumes a header's next line whatever it holds;
        // leniently a header there starts anew, so B is found either way.
        {"a header behind an empty line behind a header",
         join({"Named object: \"A\"", "", "Named object: \"B\"", kMesh}),
         {{"B", 4, 8}},
         {{"B", 4, 8}}},
        {"a header directly behind a header",
         join({"Named object: \"A\"", "Named object: \"B\"", kMesh}),
         {},
         {{"B", 3, 8}}},
        {"empty lines up to the end", join({"Named object: \"A\"", "", ""}), {}, {}},
        {"a light behind an empty line", join({"Named object: \"L\"", "", "Direct light"}), {}, {}},
        {"the strict layout",
         join({"Named object: \"A\"", kMesh, "Named object: \"C\"", "Camera (lens)",
               "Named object: \"B\"", kMesh}),
         {{"A", 2, 8}, {"B", 6, 8}},
         {{"A", 2, 8}, {"B", 6, 8}}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("s.asc", c.bytes);
        const Scan strict = scan(path, false);
        EXPECT_EQ(strict.seen, !c.strict.empty());
        EXPECT_EQ(strict.objects, c.strict);
        const Scan lenient = scan(path, true);
        EXPECT_EQ(lenient.seen, !c.lenient.empty());
        EXPECT_EQ(lenient.objects, c.lenient);
        // Both scans read the headers leniently as well, the same way.
        EXPECT_EQ(strict.finding, lenient.finding);
        EXPECT_EQ(lenient.finding.objects, c.lenient.size());
    }
}

// Scenes that the strict scan finds nothing in and the lenient one reads:
// what the strict scan's own lenient reading says of them, for the line
// that points to --lenient. Each object it finds is passed over strictly
// for at least one of three reasons, and the finding names every reason
// that occurs: a mark spelled in another case (the first one as written),
// empty lines apart, or a header line right behind a header line, which the
// strict scan takes as that one's Tri-mesh line. The pass in chunks finds
// the same at every cut.
TEST(LenientScan, TheStrictScanSaysWhyItPassesOverWhatTheLenientOneReads) {
    const std::string kBox = "Named object: \"Box\"";
    struct Case {
        const char* label;
        std::string bytes;
        LenientFinding finding;  // objects, apart, spelled otherwise, behind a header
    };
    const Case cases[] = {
        {"Named Object:", join({"Named Object: \"Box\"", kMesh}), {1, false, "Named Object:"}},
        {"NAMED OBJECT:", join({"NAMED OBJECT: \"Box\"", kMesh}), {1, false, "NAMED OBJECT:"}},
        {"named object:", join({"named object: \"Box\"", kMesh}), {1, false, "named object:"}},
        {"TRI-MESH", join({kBox, "TRI-MESH, Vertices: 8"}), {1, false, "TRI-MESH"}},
        {"Tri-Mesh", join({kBox, "Tri-Mesh, Vertices: 8"}), {1, false, "Tri-Mesh"}},
        {"both marks: the header's is named",
         join({"Named Object: \"Box\"", "tri-mesh, Vertices: 8"}),
         {1, false, "Named Object:"}},
        {"an empty line between", join({kBox, "", kMesh}), {1, true, ""}},
        {"blank lines of spaces and tabs between", join({kBox, "  ", "\t", kMesh}), {1, true, ""}},
        {"a header directly behind a header",
         join({"Named object: \"First\"", kBox, kMesh}),
         {1, false, "", true}},
        {"a camera's header without its own second line",
         join({"Named object: \"Camera01\"", kBox, kMesh, "Vertex list:"}),
         {1, false, "", true}},
        {"a header behind three header lines",
         join({"Named object: \"A\"", "Named object: \"B\"", "Named object: \"C\"", kBox, kMesh}),
         {1, false, "", true}},
        {"spelled and apart",
         join({"Named Object: \"Box\"", "", kMesh}),
         {1, true, "Named Object:"}},
        {"spelled and behind a header",
         join({"Named object: \"First\"", kBox, "TRI-MESH, Vertices: 8"}),
         {1, false, "TRI-MESH", true}},
        {"apart and behind a header",
         join({"Named object: \"First\"", kBox, "", kMesh}),
         {1, true, "", true}},
        {"spelled, apart and behind a header",
         join({"Named object: \"First\"", "Named Object: \"Box\"", "", "TRI-MESH"}),
         {1, true, "Named Object:", true}},
        {"two objects, each its own way",
         join({"Named Object: \"A\"", kMesh, "Named object: \"B\"", "", kMesh}),
         {2, true, "Named Object:"}},
        {"two objects behind headers",
         join({"Named object: \"L1\"", "Named object: \"A\"", kMesh, "Named object: \"L2\"",
               "Named object: \"B\"", kMesh}),
         {2, false, "", true}},
        // The strict scan takes a header line that comes right behind one in
        // another case: what it misses there is the Tri-mesh line's case.
        {"a header behind a header in another case",
         join({"named object: \"First\"", kBox, "tri-mesh, Vertices: 8"}),
         {1, false, "tri-mesh"}},
        // The strict scan takes the empty line as the first header's
        // candidate: what it misses there is the second header's case.
        {"a header in another case behind an empty line behind a header",
         join({"Named object: \"First\"", "", "named object: \"Box\"", kMesh}),
         {1, false, "named object:"}},
        {"CR line ends",
         join({"Named object: \"First\"", kBox, kMesh}, "\r"),
         {1, false, "", true}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("missed.asc", c.bytes);
        const Scan strict = scan(path, false);
        EXPECT_FALSE(strict.seen);
        EXPECT_TRUE(strict.objects.empty());
        EXPECT_EQ(strict.finding, c.finding);
        EXPECT_EQ(scan(path, true).objects.size(), c.finding.objects);
        for (std::uint64_t cut = 1; cut < c.bytes.size(); ++cut) {
            ASSERT_EQ(support::header_pass_cut_at(path, false, {cut}, kReadSize).finding, c.finding)
                << "cut at " << cut;
        }
    }
}

// A scene that the strict scan reads in part: the lenient reading of the
// same pass counts every object it would take, so that the run can say how
// many more a lenient scan finds, and why the strict one passes them over.
TEST(LenientScan, AStrictScanCountsWhatTheLenientOneWouldFindBesides) {
    const std::string kBox = "Named object: \"Box\"";
    struct Case {
        const char* label;
        std::string bytes;
        std::size_t strict_objects;
        LenientFinding finding;
    };
    const Case cases[] = {
        {"nothing besides",
         join({kBox, kMesh, "Named object: \"Cam\"", "Camera", kBox, kMesh}),
         2,
         {2, false, ""}},
        {"two more, one spelled and one apart",
         join({kBox, kMesh, "Named Object: \"B\"", kMesh, "Named object: \"C\"", "", kMesh}),
         1,
         {3, true, "Named Object:"}},
        {"a follower of the same name behind a header",
         join({kBox, kMesh, "Named object: \"Light\"", kBox, kMesh}),
         1,
         {2, false, "", true}},
        // Leniently the empty line is read past, and the header line with
        // "tri-mesh" in its name is A's Tri-mesh line: one object either way,
        // though not the same one.
        {"as many, but others",
         join({"Named object: \"A\"", "", "Named object: \"tri-mesh box\"", kMesh}),
         1,
         {1, true, "tri-mesh"}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("part.asc", c.bytes);
        for (const int threads : {1, 2, 3}) {
            const Scan strict = scan(path, false, threads);
            EXPECT_TRUE(strict.seen);
            EXPECT_EQ(strict.objects.size(), c.strict_objects);
            EXPECT_EQ(strict.finding, c.finding);
            EXPECT_EQ(scan(path, true, threads).objects.size(), c.finding.objects);
        }
    }
}

}  // namespace
}  // namespace polyfold
