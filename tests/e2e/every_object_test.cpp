// The options that serve scripts cover every Tri-mesh object of a scene:
// --list has a row and --all a file for each, also for an object that
// follows one of the same name (which the dialogue's table joins into that
// one's entry), and a strict reading says how many objects it left out that
// --lenient reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/scene_text.h"

namespace polyfold::e2e {
namespace {

using support::join;
using support::mesh_object;
using support::named_object;

// Two objects named Wall behind each other (the table joins them), a Roof,
// and a Door whose header stands apart from its Tri-mesh line (strictly left
// out).
std::string house() {
    std::vector<std::string> lines;
    const auto add = [&lines](const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    add(mesh_object("Wall", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}}));
    add(mesh_object("Wall", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}},
                    {{0, 1, 2}, {1, 3, 2}}));
    add(mesh_object("Roof", {{0, 0, 9}, {4, 0, 9}, {0, 4, 9}}, {{0, 1, 2}}));
    std::vector<std::string> door =
        mesh_object("Door", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, {{0, 1, 2}});
    door.insert(door.begin() + 1, "");
    add(door);
    return join(lines);
}

TEST(E2EEveryObject, ListHasARowForEachObjectAndSaysWhatIsLeftOut) {
    TempDir dir;
    dir.write("house.asc", house());
    const ProcessResult strict = run_polyfold({"--list", "house.asc"}, dir.path(), "", 0);
    EXPECT_EQ(strict.status, 0);
    EXPECT_EQ(strict.out, "Wall\t3\t1\t2\nWall\t4\t2\t10\nRoof\t3\t1\t20\n");
    EXPECT_EQ(strict.err, "1 Tri-mesh object left out, which only --lenient reads\n");

    const ProcessResult lenient =
        run_polyfold({"--lenient", "--list", "house.asc"}, dir.path(), "", 0);
    EXPECT_EQ(lenient.status, 0);
    EXPECT_EQ(lenient.out, strict.out + "Door\t3\t1\t29\n");
    EXPECT_EQ(lenient.err, "");
}

TEST(E2EEveryObject, AllWritesAFileForEachObject) {
    TempDir dir;
    dir.write("house.asc", house());
    const ProcessResult r = run_polyfold({"--all", "--no-normals", "house.asc"}, dir.path(), "", 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Object 2 of 3: Wall"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 of 3 objects converted; 1 Tri-mesh object left out, which only"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("3 of 3 objects converted; 1 Tri-mesh object left out"), std::string::npos)
        << r.err;
    // The second Wall is a mesh of its own, not a copy of the first.
    const auto first = dir.read("house-Wall.qmx");
    const auto second = dir.read("house-Wall-2.qmx");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_GT(second->size(), first->size());
    EXPECT_TRUE(dir.exists("house-Roof.qmx"));
    EXPECT_FALSE(dir.exists("house-Door.qmx"));

    const ProcessResult lenient =
        run_polyfold({"--lenient", "--all", "--no-normals", "house.asc"}, dir.path(), "", 0);
    EXPECT_EQ(lenient.status, 0);
    EXPECT_NE(lenient.out.find("4 of 4 objects converted\n"), std::string::npos) << lenient.out;
    EXPECT_TRUE(dir.exists("house-Door.qmx"));
}

// --line reaches the second Wall, which the table joins into the first:
// its file holds its own four vertices, as --all's second Wall does.
TEST(E2EEveryObject, LineReachesAnObjectThatTheTableJoins) {
    TempDir dir;
    dir.write("house.asc", house());
    const ProcessResult all =
        run_polyfold({"--all", "--no-normals", "house.asc"}, dir.path(), "", 0);
    ASSERT_EQ(all.status, 0);
    const ProcessResult r = run_polyfold(
        {"--line", "10", "--no-normals", "-o", "second.qmx", "house.asc"}, dir.path(), "", 0);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Enter object name you want to convert: Wall\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("second.qmx"), dir.read("house-Wall-2.qmx"));
}

}  // namespace
}  // namespace polyfold::e2e
