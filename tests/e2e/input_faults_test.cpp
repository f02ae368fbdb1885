// Scene files that cannot be converted as they stand, found after the run
// has started: a file edited while the program reads it. Each run ends with
// one error line naming the file, status 1, and an older mesh left as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace polyfold::e2e {
namespace {

const std::string kOlderMesh = "an older mesh";

// Runs polyfold on scene.asc in `dir` with a pipe for standard input; a shell
// waits until the name prompt is shown, runs `edit` in the folder, and then
// answers `answer`. The transcript is left in the folder's file "out".
ProcessResult run_with_edit_at_prompt(const ScratchDir& dir, const std::string& edit,
                                      const std::string& answer) {
    const std::string script =
        "touch -d @946684800 scene.asc; "  // dated back: an edit in place moves its time
        "{ i=0; until grep -q 'Enter object name' out 2>/dev/null || [ $i -ge 1000 ]; do "
        "sleep 0.01; i=$((i+1)); done; " +
        edit + "; printf " + shell_quote(answer) + "; } | " + shell_quote(polyfold_binary()) +
        " scene.asc > out";
    ProcessOptions options;
    options.dir = dir.path();
    return run_process({"sh", "-c", script}, options);
}

TEST(E2EInputFaults, ASceneEditedWhileThePromptWaitsIsNotConverted) {
    struct Case {
        const char* what;
        std::string edit;
    };
    const Case cases[] = {
        // A longer first line moves every object: read at the old offsets,
        // Pyramid got vertices of Front Wall.
        {"replaced by a copy with a longer first line",
         "sed -i \"1s/\\r\\$/ $(printf '#%.0s' $(seq 500))\\r/\" scene.asc"},
        {"appended to", "printf 'Named object: \"Late\"\\r\\n' >> scene.asc"},
        {"rewritten in place at the same size",
         "printf 9 | dd of=scene.asc bs=1 seek=$(grep -bo 'X: 0.000000' scene.asc | cut -d: -f1 "
         "| head -n1 | awk '{print $1 + 3}') conv=notrunc 2>/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.copy_sample();
        dir.write("scene.qmx", kOlderMesh);
        const ProcessResult r = run_with_edit_at_prompt(dir, c.edit, "Pyramid\nn");
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        const std::string out = dir.read("out").value_or("");
        EXPECT_TRUE(
            out.ends_with("Create normals? (Y/N) N\n\n"
                          "Reading vertices and faces...\n"
                          "ERROR: File scene.asc was changed while polyfold was "
                          "reading it!\n"))
            << out;
        const std::string mesh = dir.read("scene.qmx").value_or("");
        EXPECT_TRUE(mesh == kOlderMesh) << "scene.qmx now holds " << mesh.size() << " bytes";
    }
}

}  // namespace
}  // namespace polyfold::e2e
