#include "driver/object_list.h"

#include <gtest/gtest.h>

#include <string>

namespace polyfold {
namespace {

TEST(ObjectList, LineHoldsNameCountsAndLineNumber) {
    ObjectEntry entry;
    entry.Name = "Front\tWall";
    entry.ObjectLine = 53;
    entry.declared_vertices = 70000;
    entry.declared_faces = 2;
    EXPECT_EQ(list_line(entry), "Front\\tWall\t70000\t2\t53\n");
}

}  // namespace
}  // namespace polyfold
