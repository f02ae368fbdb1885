#include "driver/object_list.h"

#include <gtest/gtest.h>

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
    // A Tri-mesh line beyond 2^31 is printed whole, not as a negative number.
    object.line = 2'147'484'652;
    EXPECT_EQ(list_line(object), "Front\\tWall\t70000\t2\t2147484652\n");
}

}  // namespace
}  // namespace polyfold
