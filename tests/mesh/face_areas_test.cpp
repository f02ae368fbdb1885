#include "mesh/face_areas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "mesh/geometry.h"
#include "tests/support/mesh_fixture.h"

namespace polyfold {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(FaceAreas, NoAreaIsAZeroCrossProduct) {
    struct Case {
        const char* label;
        Vec3 a, b, c;
        bool no_area;
    };
    const Case cases[] = {
        {"triangle", {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, false},
        {"smallest triangle", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false},
        {"one point", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, true},
        {"two corners alike", {1, 2, 3}, {1, 2, 3}, {7, 8, 9}, true},
        {"on one line", {0, 0, 0}, {10, 1, 0}, {20, 2, 0}, true},
        {"on one line, out of order", {20, 2, 0}, {0, 0, 0}, {10, 1, 0}, true},
        // Off the line by one unit: an area, however thin.
        {"nearly on one line", {0, 0, 0}, {10, 1, 0}, {20, 3, 0}, false},
        // Products beyond 64 bits: exact, so that one unit off the line is
        // an area and none is none.
        {"spans 2^32 on one line", {kMin, kMin, 0}, {0, 0, 0}, {kMax, kMax, 0}, true},
        {"spans 2^32, one unit off", {kMin, kMin, 0}, {0, 0, 0}, {kMax, kMax - 1, 0}, false},
        {"spans 2^32 each way", {kMin, kMin, 0}, {kMax, kMin, 0}, {kMin, kMax, 0}, false},
        // Sides at the edges of 32 bits (-2^31 and 2^31 - 1), whose products
        // still fit in 64, and one side of 2^31, whose products do not.
        {"sides of 2^31 - 1 on one line", {0, 0, 0}, {kMax, kMax, 0}, {-kMax, -kMax, 0}, true},
        {"sides of 2^31 - 1, one unit off",
         {0, 0, 0},
         {kMax, kMax, 0},
         {-kMax, 1 - kMax, 0},
         false},
        {"sides of -2^31, one unit off", {-1, -1, 0}, {kMax, kMax, 0}, {kMax, kMax - 1, 0}, false},
        {"a side of 2^31, one unit off", {0, 0, 0}, {kMin, kMin, 0}, {kMin, kMin + 1, 0}, false},
        {"a side of 2^31 on one line", {0, 0, 0}, {kMin, kMin, kMin}, {-1, -1, -1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_no_area(c.a, c.b, c.c), c.no_area) << c.label;
    }
}

TEST(FaceAreas, CountsTheFacesWithoutAreaAndSkipsIndicesOutsideThePositions) {
    const std::vector<Vec3> positions{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}};
    const std::vector<FaceCorners> faces{
        {0, 1, 2},   // an area
        {0, 1, 3},   // on the x axis
        {2, 2, 2},   // one point
        {0, 1, 4},   // names no position: not counted
        {-1, 0, 1},  // nor this one
    };
    EXPECT_EQ(count_faces_without_area(positions, faces), 2);
    EXPECT_EQ(count_faces_without_area(positions, {}), 0);
    EXPECT_EQ(count_faces_without_area({}, faces), 0);
}

// Faces 0 to count - 1, face k on corners 3k, 3k + 1 and 3k + 2.
std::vector<FaceCorners> separate_faces(std::int32_t count) {
    std::vector<FaceCorners> faces;
    for (std::int32_t k = 0; k < count; ++k) {
        faces.push_back({3 * k, 3 * k + 1, 3 * k + 2});
    }
    return faces;
}

// Positions for separate_faces(count) in which the first `flat` faces lie
// on one line and the others are triangles.
std::vector<Vec3> positions_with_flat(std::int32_t count, std::int32_t flat) {
    std::vector<Vec3> positions;
    for (std::int32_t k = 0; k < count; ++k) {
        positions.push_back({0, 0, k});
        positions.push_back({1, 0, k});
        positions.push_back(k < flat ? Vec3{2, 0, k} : Vec3{0, 1, k});
    }
    return positions;
}

TEST(FaceAreas, WarnsBeyondATenthAndNamesTheSmallestMultiplierThatLeavesAtMostOnePercent) {
    struct Case {
        const char* label;
        std::int32_t faces;
        // Multipliers and the faces without area from each on, the run's first.
        std::vector<std::pair<std::int64_t, std::int32_t>> flat_from;
        std::int32_t multiply;  // the run's
        std::int32_t largest;   // beyond it the positions cannot be had
        std::optional<AreaFinding> finding;
        std::vector<std::int32_t> asked;  // the multipliers whose positions were read
    };
    const Case cases[] = {
        {"a tenth is no warning", 200, {{1, 20}}, 0, kMax, std::nullopt, {}},
        {"one more is", 200, {{1, 21}, {10, 2}}, 0, kMax, AreaFinding{200, 21, 10}, {10}},
        // 1 % of 200 is 2: three faces left is too many.
        {"at most 1 %",
         200,
         {{1, 150}, {10, 3}, {100, 2}},
         0,
         kMax,
         AreaFinding{200, 150, 100},
         {10, 100}},
        // The car's body: 521 of 573 faces, 52 at 10, none at 100.
        {"bmain",
         573,
         {{1, 521}, {10, 52}, {100, 0}},
         0,
         kMax,
         AreaFinding{573, 521, 100},
         {10, 100}},
        // The suggestion is the multiplier to give: the run's times a power of ten.
        {"relative to the run's",
         573,
         {{7, 521}, {70, 52}, {700, 0}},
         7,
         kMax,
         AreaFinding{573, 521, 700},
         {70, 700}},
        // From 1, up to 10^9; none keeps them.
        {"none keeps them",
         10,
         {{1, 10}},
         0,
         kMax,
         AreaFinding{10, 10, 0},
         {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000}},
        // 3 × 10^9 is beyond 32 bits: 3 × 10^8 is the last one tried.
        {"below 2^31",
         10,
         {{3, 10}, {300000000, 0}},
         3,
         kMax,
         AreaFinding{10, 10, 300000000},
         {30, 300, 3000, 30000, 300000, 3000000, 30000000, 300000000}},
        {"the run's is the largest", 10, {{kMax, 10}}, kMax, kMax, AreaFinding{10, 10, 0}, {}},
        // Positions beyond 32 bits end the search: larger multipliers are beyond too.
        {"positions end",
         10,
         {{1, 10}, {1000, 0}},
         0,
         100,
         AreaFinding{10, 10, 0},
         {10, 100, 1000}},
        {"no faces", 0, {{1, 0}}, 0, kMax, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto flat_at = [&c](std::int64_t m) {
            std::int32_t flat = c.flat_from.front().second;
            for (const auto& [from, count] : c.flat_from) {
                if (from <= m) {
                    flat = count;
                }
            }
            return flat;
        };
        const std::vector<FaceCorners> faces = separate_faces(c.faces);
        std::vector<std::int32_t> asked;
        const std::optional<AreaFinding> finding = check_face_areas(
            positions_with_flat(c.faces, flat_at(c.multiply == 0 ? 1 : c.multiply)), faces,
            c.multiply, [&](std::int32_t m) -> std::optional<std::vector<Vec3>> {
                asked.push_back(m);
                if (m > c.largest) {
                    return std::nullopt;
                }
                return positions_with_flat(c.faces, flat_at(m));
            });
        ASSERT_EQ(finding.has_value(), c.finding.has_value());
        if (finding) {
            EXPECT_EQ(finding->faces, c.finding->faces);
            EXPECT_EQ(finding->without_area, c.finding->without_area);
            EXPECT_EQ(finding->keeping_multiply, c.finding->keeping_multiply);
        }
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(FaceAreas, TheWarningLineNamesTheCountsAndTheMultiplier) {
    EXPECT_EQ(face_area_warning("bmain", {573, 521, 100}),
              "Warning: 521 of 573 faces of bmain have no area in whole units; --multiply 100 "
              "keeps them");
    EXPECT_EQ(face_area_warning("Front Wall", {2, 2, 0}),
              "Warning: 2 of 2 faces of Front Wall have no area in whole units; no --multiply "
              "keeps them");
    EXPECT_EQ(face_area_warning("T", {1, 1, 0}),
              "Warning: 1 of 1 face of T has no area in whole units; no --multiply keeps it");
    EXPECT_EQ(face_area_warning("T", {5, 1, 1000}),
              "Warning: 1 of 5 faces of T has no area in whole units; --multiply 1000 keeps it");
}

// The entry's lists as the check takes them, in list order.
TEST(FaceAreas, TakesAnEntrysPositionsAndFacesInListOrder) {
    support::TestStore store;
    ObjectEntry& entry =
        store.add("T", {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 1, 3}});
    const std::vector<Vec3> positions = entry_positions(entry);
    EXPECT_EQ(positions, (std::vector<Vec3>{{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 4, 0}}));
    const std::vector<FaceCorners> faces = entry_faces(entry);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1].c, 3);
    EXPECT_EQ(count_faces_without_area(positions, faces), 1);
}

// The check on an entry's records finds what the check on its lists finds,
// faces that name no vertex left uncounted in both.
TEST(FaceAreas, TheCheckOfAnEntryIsTheCheckOfItsLists) {
    const std::vector<Vec3> positions{{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 4, 0}};
    const std::vector<std::vector<Vec3>> face_lists{
        {{0, 1, 3}, {0, 1, 3}, {1, 2, 3}},                         // every face has an area
        {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}},                         // one on a line
        {{0, 1, 2}, {2, 1, 0}, {0, 0, 0}, {0, 1, 3}},              // three without area
        {{0, 1, 2}, {0, 1, 7}, {-1, 0, 1}, {0, 1, 3}, {1, 2, 3}},  // two that name none
        {},
    };
    for (std::size_t i = 0; i < face_lists.size(); ++i) {
        SCOPED_TRACE(i);
        support::TestStore store;
        const ObjectEntry& entry = store.add("T", positions, face_lists[i]);
        std::vector<std::int32_t> asked_of_lists, asked_of_entry;
        const auto at = [&positions](std::vector<std::int32_t>& asked) {
            return [&](std::int32_t m) -> std::optional<std::vector<Vec3>> {
                asked.push_back(m);
                if (m > 1000) {
                    return std::nullopt;
                }
                return positions;
            };
        };
        const std::optional<AreaFinding> of_lists =
            check_face_areas(entry_positions(entry), entry_faces(entry), 10, at(asked_of_lists));
        const std::optional<AreaFinding> of_entry =
            check_entry_face_areas(entry, 10, at(asked_of_entry));
        ASSERT_EQ(of_entry.has_value(), of_lists.has_value());
        EXPECT_EQ(of_entry.has_value(), i == 1 || i == 2 || i == 3);
        if (of_entry) {
            EXPECT_EQ(of_entry->faces, of_lists->faces);
            EXPECT_EQ(of_entry->without_area, of_lists->without_area);
            EXPECT_EQ(of_entry->keeping_multiply, of_lists->keeping_multiply);
        }
        EXPECT_EQ(asked_of_entry, asked_of_lists);
    }
}

}  // namespace
}  // namespace polyfold
