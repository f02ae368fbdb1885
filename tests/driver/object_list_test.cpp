#include "driver/object_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace polyfold {
namespace {

TEST(ObjectList, LineHoldsNameCountsAndLineNumber) {
    SceneObject object;
    object.name = "Front\tWall";
    object.line = 53;
    object.declared_vertices = 70000;
    object.declared_faces = 2;
    EXPECT_EQ(list_line(object), "Front\\tWall\t70000\t2\t53\n");
}

// The scan counts lines whole: line 2,147,484,652 is shown as such, not as
// -2147482644, and so are lines beyond 32 bits.
TEST(ObjectList, LineNumbersBeyondTwoToTheThirtyFirstAreWhole) {
    SceneObject object;
    object.name = "Far";
    object.declared_vertices = 3;
    object.declared_faces = 1;
    for (const std::uint64_t line : {std::uint64_t{2147483647}, std::uint64_t{2147483648},
                                     std::uint64_t{2147484652}, std::uint64_t{4294967296}}) {
        object.line = line;
        EXPECT_EQ(list_line(object), "Far\t3\t1\t" + std::to_string(line) + "\n");
    }
}

}  // namespace
}  // namespace polyfold
