#include "mesh/mesh_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "base/memory_meter.h"
#include "base/run_error.h"
#include "tests/support/mesh_fixture.h"

namespace polyfold {
namespace {

using support::TestStore;

TEST(MeshStore, ListsKeepTheOrderOfAppending) {
    TestStore s;
    ObjectEntry& e = append_entry(s.dir, "Box01", 4, 100);
    append_vertex(s.dir, e, 1, 2, 3);
    append_vertex(s.dir, e, 4, 5, 6);
    append_vertex(s.dir, e, 7, 8, 9);
    EXPECT_EQ(s.redraws, 4);
    EXPECT_EQ(e.first_vertex->x, 1);
    EXPECT_EQ(e.first_vertex->next->x, 4);
    EXPECT_EQ(e.first_vertex->next->next->x, 7);
    EXPECT_EQ(e.first_vertex->next->next->next, nullptr);
    EXPECT_EQ(vertex_total(e), 3);

    EXPECT_EQ(e.last_vertex, e.first_vertex->next->next);

    append_face(s.dir, e, 0, 1, 2);
    EXPECT_EQ(e.first_face, e.last_face);
    EXPECT_EQ((Vec3{e.first_face->nx, e.first_face->ny, e.first_face->nz}), (Vec3{}));

    release_records(s.dir, e);
    EXPECT_EQ(e.last_vertex, nullptr);
    EXPECT_EQ(e.last_face, nullptr);
}

// ObjectLine holds a line number's low 32 bits; the entry keeps the rest, so
// a scene of more lines than 32 bits count still has every line whole.
TEST(MeshStore, AnEntryKeepsItsLineWholeBeyondThirtyTwoBits) {
    TestStore s;
    const struct {
        std::uint64_t line;
        std::int32_t object_line;
    } cases[] = {
        {1, 1},          {2147483647, 2147483647},          {2147483648, -2147483647 - 1},
        {4294967296, 0}, {(std::uint64_t{1} << 40) + 7, 7},
    };
    for (const auto& c : cases) {
        const ObjectEntry& e = append_entry(s.dir, "Box01", c.line, 0);
        EXPECT_EQ(e.ObjectLine, c.object_line) << c.line;
        EXPECT_EQ(whole_line(e), c.line);
    }
}

TEST(MeshStore, VertexAtReachesEveryPosition) {
    TestStore s;
    const ObjectEntry& e = s.add("Box01", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(vertex_at(e, 0), (Vec3{1, 2, 3}));
    EXPECT_EQ(vertex_at(e, 1), (Vec3{4, 5, 6}));
    EXPECT_EQ(vertex_at(e, 2), (Vec3{7, 8, 9}));
}

// The index grows in steps (64 slots, then doubled): every position stays
// reachable across them, the list links on from the index's last vertex,
// and a copy of the entry holds an index of its own (freed once, with it).
TEST(MeshStore, TheVertexIndexReachesEveryPositionAcrossItsGrowthAndInACopy) {
    TestStore s;
    ObjectEntry& e = append_entry(s.dir, "Many", 2, 0);
    constexpr std::int32_t kVertices = 300;
    for (std::int32_t k = 0; k < kVertices; ++k) {
        append_vertex(s.dir, e, k, -k, 2 * k);
    }
    ASSERT_EQ(vertex_total(e), kVertices);
    std::int32_t linked = 0;
    for (const VertexRecord* v = e.first_vertex; v != nullptr; v = v->next, ++linked) {
        ASSERT_EQ(vertex_at(e, linked), (Vec3{v->x, v->y, v->z}));
    }
    EXPECT_EQ(linked, kVertices);
    {
        const ObjectEntry copy = e;
        ASSERT_EQ(vertex_total(copy), kVertices);
        for (std::int32_t k = 0; k < kVertices; ++k) {
            ASSERT_EQ(vertex_at(copy, k), (Vec3{k, -k, 2 * k}));
        }
    }
    add_to_vertex_normal(e, kVertices - 1, {1, 2, 3});
    EXPECT_EQ(e.vertex_index.back()->nz, 3);
    release_records(s.dir, e);
    EXPECT_EQ(vertex_total(e), 0);
}

TEST(MeshStore, SingleVertexAtIndexZero) {
    TestStore s;
    ObjectEntry& e = append_entry(s.dir, "One", 2, 0);
    append_vertex(s.dir, e, -5, 6, -7);
    EXPECT_EQ(vertex_at(e, 0), (Vec3{-5, 6, -7}));
    EXPECT_EQ(e.first_vertex->next, nullptr);
}

// The sums go to the normal of the vertex at that position alone.
TEST(MeshStore, AddToVertexNormalSumsAtItsPosition) {
    TestStore s;
    ObjectEntry& e = s.add("Box01", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    add_to_vertex_normal(e, 1, {1, 2, 3});
    add_to_vertex_normal(e, 1, {-1, 0, 5});
    EXPECT_EQ(support::vertex_normals(e), (std::vector<Vec3>{{}, {0, 2, 8}, {}}));
    EXPECT_EQ(support::positions(e), (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
}

TEST(MeshStore, FindEntryMatchesTheNameExactly) {
    TestStore s;
    append_entry(s.dir, "Box01", 4, 0);
    EXPECT_NE(find_entry(s.dir, "Box01"), nullptr);
    // Case, a trailing blank and a mere prefix each make a miss, and a miss is a null pointer.
    EXPECT_EQ(find_entry(s.dir, "box01"), nullptr);
    EXPECT_EQ(find_entry(s.dir, "Box01 "), nullptr);
    EXPECT_EQ(find_entry(s.dir, "Box0"), nullptr);
    EXPECT_EQ(find_entry(s.dir, ""), nullptr);
}

TEST(MeshStore, FindEntryTakesTheFirstOfEqualNames) {
    TestStore s;
    ObjectEntry& a = append_entry(s.dir, "Box01", 4, 0);
    append_entry(s.dir, "Sphere", 40, 0);
    append_entry(s.dir, "Box01", 80, 0);
    // The addresses are compared because both entries bear the name Box01, so comparing names
    // would pass for the wrong one too.
    EXPECT_EQ(find_entry(s.dir, "Box01"), &a);
}

// Five entries, the third with the eight vertices and twelve faces of a box.
void fill_five_entries(TestStore& s) {
    ObjectEntry* chosen = nullptr;
    for (int i = 0; i < 5; ++i) {
        ObjectEntry& e = append_entry(s.dir, "Obj" + std::to_string(i), i * 10 + 4, 0);
        if (i == 2) {
            // This pointer is used after two more entries have been appended, so an entry must
            // keep its address while the directory grows.
            chosen = &e;
        }
    }
    for (int i = 0; i < 8; ++i) {
        append_vertex(s.dir, *chosen, i, i, i);
    }
    for (int i = 0; i < 12; ++i) {
        append_face(s.dir, *chosen, 0, 1, 2);
    }
}

TEST(MeshStore, EveryAppendRedrawsOnce) {
    TestStore s;
    fill_five_entries(s);
    EXPECT_EQ(s.redraws, 5 + 8 + 12);
}

TEST(MeshStore, TheMeterHoldsEveryRecord) {
    TestStore s;
    fill_five_entries(s);
    EXPECT_EQ(s.meter.held, static_cast<std::int64_t>(5 * kEntryBytes + 8 * sizeof(VertexRecord) +
                                                      12 * sizeof(FaceRecord)));
}

TEST(MeshStore, ReleaseAllRedrawsOncePerVertexOrFaceRecordOnly) {
    TestStore s;
    fill_five_entries(s);
    // Filling has already counted 25 redraws. Starting again from zero leaves those of the
    // release: 20, with nothing for the five entries.
    s.redraws = 0;
    release_all(s.dir);
    EXPECT_EQ(s.redraws, 8 + 12);
}

TEST(MeshStore, ReleaseAllEmptiesTheStore) {
    TestStore s;
    fill_five_entries(s);
    release_all(s.dir);
    EXPECT_EQ(s.meter.held, 0);
    EXPECT_EQ(s.dir.first, nullptr);
    EXPECT_EQ(s.dir.last, nullptr);
}

// Within a run the read-out is redrawn for the first record and for every
// record that moves its figure: the figures drawn are those of a redraw per
// record, a figure drawn again at once left out. The meter starts just above
// a kilobyte boundary, so that the first records already move the figure.
TEST(MeshStore, ARunRedrawsTheFiguresOfEveryRecordWithoutRepeats) {
    const auto figures_drawn = [](bool in_run) {
        TestStore s{(std::int64_t{1} << 20) + 40};
        std::vector<std::int64_t> figures;
        s.dir.on_change = [&] { figures.push_back(free_memory_kb(s.meter)); };
        ObjectEntry& e = append_entry(s.dir, "A", 2, 0);
        RedrawRun appends;
        RedrawRun* const run = in_run ? &appends : nullptr;
        for (int i = 0; i < 100; ++i) {
            append_vertex(s.dir, e, i, i, i, run);
        }
        for (int i = 0; i < 70; ++i) {
            append_face(s.dir, e, 0, 1, 2, run);
        }
        RedrawRun releases;
        release_all(s.dir, in_run ? &releases : nullptr);
        return figures;
    };
    const std::vector<std::int64_t> every = figures_drawn(false);
    ASSERT_EQ(every.size(), 1 + 2 * (100 + 70));
    std::vector<std::int64_t> expected;
    // The entry's redraw and the first record's, then every change.
    expected.push_back(every[0]);
    for (std::size_t i = 1; i < every.size(); ++i) {
        if (i == 1 || i == 1 + 100 + 70 || every[i] != every[i - 1]) {
            expected.push_back(every[i]);
        }
    }
    EXPECT_EQ(figures_drawn(true), expected);
    EXPECT_GT(expected.size(), 10u);
    EXPECT_LT(expected.size(), every.size() / 4);
}

// A redraw that ends the run in the middle of the release (Ctrl-C) leaves a
// store that a second release empties, each record freed once.
TEST(MeshStore, ReleaseCutShortByARedrawCanBeFinished) {
    // Two entries with two vertices and one face each give six redraws. The cuts take the first,
    // the last and the two in the middle.
    for (const int cut_at : {1, 3, 4, 6}) {
        TestStore s;
        ObjectEntry& first = append_entry(s.dir, "A", 2, 0);
        ObjectEntry& second = append_entry(s.dir, "B", 9, 0);
        for (ObjectEntry* e : {&first, &second}) {
            append_vertex(s.dir, *e, 1, 2, 3);
            append_vertex(s.dir, *e, 4, 5, 6);
            append_face(s.dir, *e, 0, 1, 0);
        }
        s.redraws = 0;
        s.dir.on_change = [&s, cut_at] {
            // The count rises before the comparison, so the call that throws is counted as well.
            // Equality holds just once, which lets the second release run to its end.
            if (++s.redraws == cut_at) {
                throw std::runtime_error("interrupted");
            }
        };
        EXPECT_THROW(release_all(s.dir), std::runtime_error) << cut_at;
        EXPECT_EQ(s.redraws, cut_at);
        release_all(s.dir);
        // For a cut at 4, the first release counts 4 and the second the remaining 2. A record
        // still linked when its redraw threw would be redrawn again and make 7.
        EXPECT_EQ(s.redraws, 6) << cut_at;  // the records left, each released and redrawn once
        EXPECT_EQ(s.meter.held, 0) << cut_at;
        EXPECT_EQ(s.dir.first, nullptr);
    }
}

// A redraw that ends the run right after an allocation (Ctrl-C) finds the
// new record already in the store, so the release still reaches it.
TEST(MeshStore, AppendCutShortByARedrawKeepsTheRecordInTheStore) {
    // The entry pointer is passed by reference so that the first step can set it for the later
    // ones. When append_entry itself throws, the assignment does not happen and the pointer stays
    // null, so the checks below go through s.dir.first.
    const std::function<void(ObjectDirectory&, ObjectEntry*&)> appends[] = {
        [](ObjectDirectory& dir, ObjectEntry*& e) { e = &append_entry(dir, "A", 2, 0); },
        [](ObjectDirectory& dir, ObjectEntry*& e) { append_vertex(dir, *e, 1, 2, 3); },
        [](ObjectDirectory& dir, ObjectEntry*& e) { append_face(dir, *e, 0, 0, 0); },
    };
    for (std::size_t cut = 0; cut < std::size(appends); ++cut) {
        TestStore s;
        ObjectEntry* entry = nullptr;
        // The steps before the cut run with the ordinary hook. For cut 2 the entry and its vertex
        // are complete, and only the face append is interrupted.
        for (std::size_t i = 0; i < cut; ++i) {
            appends[i](s.dir, entry);
        }
        s.dir.on_change = [] { throw std::runtime_error("interrupted"); };
        EXPECT_THROW(appends[cut](s.dir, entry), std::runtime_error);
        // The throwing hook has to go before release_all, which would call it for the vertex or
        // face and be cut short again. The release must therefore also work with an empty hook.
        s.dir.on_change = nullptr;
        ASSERT_NE(s.dir.first, nullptr) << cut;
        EXPECT_EQ(vertex_total(*s.dir.first), cut >= 1 ? 1 : 0) << cut;
        EXPECT_EQ(face_total(*s.dir.first), cut >= 2 ? 1 : 0) << cut;
        release_all(s.dir);
        EXPECT_EQ(s.meter.held, 0) << cut;
    }
}

TEST(MeshStore, ReleaseOfEntriesWithoutRecordsRedrawsNothing) {
    TestStore s;
    append_entry(s.dir, "A", 2, 0);
    append_entry(s.dir, "B", 9, 0);
    s.redraws = 0;
    release_all(s.dir);
    EXPECT_EQ(s.redraws, 0);
}

TEST(MeshStore, FreeMemoryFollowsTheRecords) {
    TestStore s(10 * 1024 * 1024);
    const std::int64_t before = free_memory_kb(s.meter);
    ObjectEntry& e = append_entry(s.dir, "Big", 2, 0);
    // A thousand records are enough to show in a figure given in whole kilobytes, where a single
    // one could be lost in rounding.
    for (int i = 0; i < 1000; ++i) {
        append_vertex(s.dir, e, i, i, i);
    }
    EXPECT_LT(free_memory_kb(s.meter), before);
    release_all(s.dir);
    EXPECT_EQ(free_memory_kb(s.meter), before);
}

// Records come from blocks of many: lists longer than a block, of two
// entries filled in turns, keep every value, and the meter moves by one
// record's size at each append and release, as for records allocated one by
// one. A place given back is taken again, and a new list after the release
// starts afresh.
TEST(MeshStore, PooledRecordsKeepTheirValuesAndTheMeterCountsEachRecord) {
    TestStore s;
    ObjectEntry& a = append_entry(s.dir, "A", 2, 0);
    ObjectEntry& b = append_entry(s.dir, "B", 9, 0);
    std::int64_t held = s.meter.held;
    constexpr int kCount = 10000;  // several blocks of every size
    for (int i = 0; i < kCount; ++i) {
        append_vertex(s.dir, a, i, -i, 2 * i);
        append_vertex(s.dir, b, -i, i, 3 * i);
        append_face(s.dir, i % 2 == 0 ? a : b, i, i + 1, i + 2);
        held += 2 * static_cast<std::int64_t>(sizeof(VertexRecord)) +
                static_cast<std::int64_t>(sizeof(FaceRecord));
        ASSERT_EQ(s.meter.held, held) << i;
    }
    release_records(s.dir, a);
    held -= kCount * static_cast<std::int64_t>(sizeof(VertexRecord)) +
            kCount / 2 * static_cast<std::int64_t>(sizeof(FaceRecord));
    EXPECT_EQ(s.meter.held, held);
    for (int i = 0; i < 100; ++i) {  // into the places a's records gave back
        append_vertex(s.dir, b, 7, 8, i);
    }
    ASSERT_EQ(vertex_total(b), kCount + 100);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(vertex_at(b, i), (Vec3{-i, i, 3 * i})) << i;
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(vertex_at(b, kCount + i), (Vec3{7, 8, i})) << i;
    }
    const std::vector<Vec3> corners = support::face_corners(b);
    ASSERT_EQ(corners.size(), static_cast<std::size_t>(kCount / 2));
    for (int k = 0; k < kCount / 2; ++k) {
        const int i = 2 * k + 1;
        ASSERT_EQ(corners[static_cast<std::size_t>(k)], (Vec3{i, i + 1, i + 2})) << i;
    }
    EXPECT_EQ(vertex_total(a), 0);
    EXPECT_EQ(a.first_face, nullptr);

    release_records(s.dir, b);
    EXPECT_EQ(s.meter.held, static_cast<std::int64_t>(2 * kEntryBytes));
    append_vertex(s.dir, a, 1, 2, 3);
    append_face(s.dir, a, 0, 0, 0);
    EXPECT_EQ(vertex_at(a, 0), (Vec3{1, 2, 3}));
    EXPECT_EQ(support::face_corners(a), (std::vector<Vec3>{{0, 0, 0}}));
    release_all(s.dir);
    EXPECT_EQ(s.meter.held, 0);
}

TEST(MeshStore, NoMemoryLeftForARecordIsStatus203) {
    TestStore s(kEntryBytes + 2 * sizeof(VertexRecord));
    ObjectEntry& e = append_entry(s.dir, "Tight", 2, 0);
    append_vertex(s.dir, e, 1, 1, 1);
    append_vertex(s.dir, e, 2, 2, 2);
    const int redraws = s.redraws;
    try {
        append_vertex(s.dir, e, 3, 3, 3);
        FAIL() << "a third vertex should not fit";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.status, 203);
    }
    EXPECT_EQ(s.redraws, redraws);
    EXPECT_EQ(vertex_total(e), 2);
}

}  // namespace
}  // namespace polyfold
