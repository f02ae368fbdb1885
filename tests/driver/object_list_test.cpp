#include "driver/object_list.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The scan counts lines in 32 bits without a sign: line 2,147,484,652 is
// shown as such, not as -2147482644, and so is the last line it can count.
TEST(ObjectList, LineNumbersBeyondTwoToTheThirtyFirstAreWhole) {
    ObjectEntry entry;
    entry.Name = "Far";
    entry.declared_vertices = 3;
    entry.declared_faces = 1;
    for (const std::uint32_t line : {2147483647u, 2147483648u, 2147484652u, 4294967295u}) {
        entry.ObjectLine = static_cast<decltype(entry.ObjectLine)>(line);
        EXPECT_EQ(list_line(entry), "Far\t3\t1\t" + std::to_string(line) + "\n");
    }
}

}  // namespace
}  // namespace polyfold
