// The line that points a rejected file to --lenient, from what the scan's
// lenient reading found in scenes that the strict reading misses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asc/directory_scan.h"
#include "asc/text_file.h"
#include "driver/error_lines.h"
#include "mesh/mesh_store.h"
#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

std::string lines(const std::vector<std::string>& each) {
    std::string text;
    for (const std::string& line : each) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The hint for the scene `text` scanned strictly, as the run prints it.
std::string hint_for(const std::string& text) {
    support::TempDir dir;
    TextFile file;
    EXPECT_TRUE(open_text_file(file, dir.write("scene.asc", text)));
    ObjectDirectory directory;
    LenientFinding finding;
    const bool seen = scan_directory(file, directory, false, 1, &finding);
    release_all(directory);
    return seen ? "(the strict scan read it)" : lenient_hint(finding);
}

TEST(LenientHint, NamesWhatTheStrictScanPassedOver) {
    const std::string box = "Named object: \"Box\"";
    const std::string mesh = "Tri-mesh, Vertices: 8     Faces: 12";
    const std::string tail = "; try --lenient.";
    struct Case {
        std::string scene;
        std::string hint;
    };
    const Case cases[] = {
        {lines({"Named Object: \"Box\"", mesh}),
         "It holds 1 named object spelled \"Named Object:\"" + tail},
        {lines({box, "TRI-MESH, Vertices: 8"}),
         "It holds 1 named object spelled \"TRI-MESH\"" + tail},
        {lines({box, "", mesh}), "It holds 1 named object apart from its Tri-mesh line" + tail},
        {lines({"Named object: \"A\"", "", mesh, "Named object: \"B\"", " ", mesh}),
         "It holds 2 named objects apart from their Tri-mesh lines" + tail},
        // A header line right behind another is that one's Tri-mesh line to
        // the strict scan: the hint says where the object stands, not that it
        // is spelled "".
        {lines({"Named object: \"First\"", box, mesh}),
         "It holds 1 named object right behind another header line" + tail},
        {lines({"Named object: \"L1\"", "Named object: \"A\"", mesh, "Named object: \"L2\"",
                "Named object: \"B\"", mesh}),
         "It holds 2 named objects right behind other header lines" + tail},
        {lines({"Named Object: \"Box\"", "", mesh}),
         "It holds 1 named object spelled or spaced otherwise" + tail},
        {lines({"Named object: \"First\"", box, "TRI-MESH, Vertices: 8"}),
         "It holds 1 named object spelled or placed otherwise" + tail},
        {lines({"Named object: \"First\"", box, "", mesh}),
         "It holds 1 named object spaced or placed otherwise" + tail},
        {lines({"Named object: \"First\"", "Named Object: \"Box\"", "", "TRI-MESH"}),
         "It holds 1 named object spelled, spaced or placed otherwise" + tail},
        {lines({"Named Object: \"A\"", mesh, "Named object: \"B\"", "", mesh}),
         "It holds 2 named objects spelled or spaced otherwise" + tail},
        {lines({"Named object: \"Camera01\"", "Camera (Target)"}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hint_for(c.scene), c.hint) << c.scene;
    }
}

}  // namespace
}  // namespace polyfold
