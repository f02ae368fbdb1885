#include "mesh/mesh_store.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "base/interrupt.h"
#include "base/run_error.h"

namespace polyfold {

// Aligned for any record: the records of a block follow its header.
struct alignas(std::max_align_t) RecordBlock {
    RecordBlock* older = nullptr;
    std::size_t capacity = 0;  // records
};

namespace {

// The low 16 bits of a count (a digit run is never negative).
std::uint16_t low_16_bits(std::int32_t count) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
}

// A block holds its header and then `capacity` records. The first block of a
// pool holds 64 records (2 KiB), each next one twice as many as the one
// before, up to 4,096 (128 KiB): a small object costs one allocation per
// list, a large one a few dozen.
constexpr std::size_t kFirstBlockRecords = 64;
constexpr std::size_t kLargestBlockRecords = 4096;

void free_blocks(RecordPool& pool) {
    while (RecordBlock* block = pool.newest) {
        pool.newest = block->older;
        std::free(block);
    }
    pool.taken_from_newest = 0;
    pool.released = nullptr;
}

// The place of a new record: a released one's, else the next one of the
// newest block, else the first of a new block. A block the system refuses
// ends the run with status 203.
void* take_place(RecordPool& pool) {
    void* place = pool.released;
    if (place != nullptr) {
        pool.released = *std::launder(static_cast<void**>(place));
    } else {
        if (pool.newest == nullptr || pool.taken_from_newest == pool.newest->capacity) {
            const std::size_t capacity =
                pool.newest == nullptr ? kFirstBlockRecords
                                       : std::min(pool.newest->capacity * 2, kLargestBlockRecords);
            void* memory = std::malloc(sizeof(RecordBlock) + capacity * pool.record_bytes);
            if (memory == nullptr) {
                throw_out_of_memory();
            }
            pool.newest = ::new (memory) RecordBlock{pool.newest, capacity};
            pool.taken_from_newest = 0;
        }
        place = reinterpret_cast<unsigned char*>(pool.newest + 1) +
                pool.taken_from_newest * pool.record_bytes;
        ++pool.taken_from_newest;
    }
    ++pool.live;
    return place;
}

// A released record's place is kept for the next record; with the last live
// record every block goes back.
void give_place(RecordPool& pool, void* place) {
    if (--pool.live == 0) {
        free_blocks(pool);
        return;
    }
    ::new (place) void*(pool.released);
    pool.released = place;
}

// Accounts for a new record in the meter first, so that the read-out drawn
// for it already shows it, then takes its place: an entry is allocated on
// its own, a vertex or face record comes from its pool. Either refused ends
// the run with status 203, as does a refused index block (VertexIndex::reserve_one).
ObjectEntry* allocate_entry(ObjectDirectory& dir) {
    if (dir.meter != nullptr) {
        meter_take(*dir.meter, kEntryBytes);
    }
    ObjectEntry* entry = new (std::nothrow) ObjectEntry{};
    if (entry == nullptr) {
        throw_out_of_memory();
    }
    return entry;
}

void release_entry(ObjectDirectory& dir, ObjectEntry* entry) {
    delete entry;
    if (dir.meter != nullptr) {
        meter_give(*dir.meter, kEntryBytes);
    }
}

template <typename Record>
Record* allocate_record(ObjectDirectory& dir, RecordPool& pool) {
    static_assert(std::is_trivially_destructible_v<Record>);
    static_assert(alignof(Record) <= alignof(RecordBlock) && sizeof(Record) >= sizeof(void*));
    if (dir.meter != nullptr) {
        meter_take(*dir.meter, sizeof(Record));
    }
    return ::new (take_place(pool)) Record{};
}

template <typename Record>
void release_record(ObjectDirectory& dir, RecordPool& pool, Record* record) {
    give_place(pool, record);
    if (dir.meter != nullptr) {
        meter_give(*dir.meter, sizeof(Record));
    }
}

void redraw(ObjectDirectory& dir) {
    if (dir.on_change) {
        dir.on_change();
    }
}

// A record's redraw, left out within a run when it would show the figure
// the run's last one showed. A Ctrl-C is still noticed where the redraw
// would have noticed it, also while the figure stands still (at 0).
void redraw(ObjectDirectory& dir, RedrawRun* run) {
    if (run != nullptr && dir.meter != nullptr) {
        const std::int64_t kb = free_memory_kb(*dir.meter);
        if (kb == run->shown_kb) {
            poll_interrupt();
            return;
        }
        run->shown_kb = kb;
    }
    redraw(dir);
}

// Wrapping 32-bit addition: a sum of many normals may leave the 32-bit range,
// which must not be undefined behaviour.
std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Whether a 0-based index names a vertex of the entry. The callers of
// vertex_at and add_to_vertex_normal guarantee it (every face is checked with
// find_bad_face before any normal is made), so it is asserted, not handled.
[[maybe_unused]] bool names_vertex(const ObjectEntry& entry, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < entry.vertex_index.size();
}

}  // namespace

RecordPool::~RecordPool() {
    free_blocks(*this);
}

VertexIndex::VertexIndex(const VertexIndex& other) {
    if (other.block_ == nullptr) {
        return;
    }
    const std::size_t bytes = sizeof(Block) + other.block_->capacity * sizeof(VertexRecord*);
    void* memory = std::malloc(bytes);
    if (memory == nullptr) {
        throw_out_of_memory();
    }
    std::memcpy(memory, other.block_, bytes);
    block_ = static_cast<Block*>(memory);
}

void VertexIndex::reserve_one() {
    if (block_ != nullptr && block_->size < block_->capacity) {
        return;
    }
    const std::size_t capacity = block_ == nullptr ? 64 : std::size_t{block_->capacity} * 2;
    if (capacity > std::numeric_limits<std::uint32_t>::max()) {
        throw_out_of_memory();
    }
    void* memory = std::realloc(block_, sizeof(Block) + capacity * sizeof(VertexRecord*));
    if (memory == nullptr) {
        throw_out_of_memory();
    }
    if (block_ == nullptr) {
        ::new (memory) Block{};
    }
    block_ = static_cast<Block*>(memory);
    block_->capacity = static_cast<std::uint32_t>(capacity);
}

void VertexIndex::clear() noexcept {
    std::free(block_);
    block_ = nullptr;
}

SceneObject ObjectList::Iterator::operator*() const {
    if (at_joined()) {
        const JoinedObject& o = *joined_;
        return SceneObject{
            .name = o.entry == nullptr ? std::string_view() : std::string_view(o.entry->Name),
            .line = o.line,
            .line_offset = o.line_offset,
            .declared_vertices = o.declared_vertices,
            .declared_faces = o.declared_faces,
            .VertexCount = low_16_bits(o.declared_vertices),
            .FaceCount = low_16_bits(o.declared_faces),
            .entry = o.entry,
            .joined = true,
        };
    }
    const ObjectEntry& e = *next_;
    return SceneObject{
        .name = e.Name,
        .line = whole_line(e),
        .line_offset = e.line_offset,
        .declared_vertices = e.declared_vertices,
        .declared_faces = e.declared_faces,
        .VertexCount = e.VertexCount,
        .FaceCount = e.FaceCount,
        .entry = next_,
        .joined = false,
    };
}

ObjectList::Iterator& ObjectList::Iterator::operator++() {
    if (at_joined()) {
        ++joined_;
    } else {
        owner_ = next_;
        next_ = next_->next;
    }
    return *this;
}

void note_own_object(ObjectDirectory& dir, ObjectEntry& entry) {
    if (dir.objects.first == nullptr) {
        dir.objects.first = &entry;
    }
    ++dir.objects.count;
}

void note_joined_object(ObjectDirectory& dir, const JoinedObject& object) {
    try {
        dir.objects.joined.push_back(object);
    } catch (const std::bad_alloc&) {
        throw_out_of_memory();
    }
    ++dir.objects.count;
}

// Each append links the new record before it redraws the gauge: a redraw may
// end the run (Ctrl-C), and every record must then be in the store, where
// the release at the end finds it.

ObjectEntry& append_entry(ObjectDirectory& dir, std::string_view name, std::uint64_t line,
                          std::uint64_t offset) {
    ObjectEntry* entry = allocate_entry(dir);
    if (dir.first == nullptr) {
        dir.first = entry;
    } else {
        dir.last->next = entry;
    }
    dir.last = entry;
    try {
        entry->Name.assign(name);
    } catch (const std::bad_alloc&) {
        throw_out_of_memory();
    }
    set_whole_line(*entry, line);
    entry->line_offset = offset;
    redraw(dir);
    return *entry;
}

void append_vertex(ObjectDirectory& dir, ObjectEntry& entry, std::int32_t x, std::int32_t y,
                   std::int32_t z, RedrawRun* run) {
    entry.vertex_index.reserve_one();
    VertexRecord* v = allocate_record<VertexRecord>(dir, dir.vertex_pool);
    v->x = x;
    v->y = y;
    v->z = z;
    if (entry.first_vertex == nullptr) {
        entry.first_vertex = v;
    } else {
        entry.last_vertex->next = v;
    }
    entry.last_vertex = v;
    entry.vertex_index.push_back(v);
    redraw(dir, run);
}

void append_face(ObjectDirectory& dir, ObjectEntry& entry, std::int32_t a, std::int32_t b,
                 std::int32_t c, RedrawRun* run) {
    FaceRecord* f = allocate_record<FaceRecord>(dir, dir.face_pool);
    f->a = a;
    f->b = b;
    f->c = c;
    if (entry.first_face == nullptr) {
        entry.first_face = f;
    } else {
        entry.last_face->next = f;
    }
    entry.last_face = f;
    redraw(dir, run);
}

std::int32_t vertex_total(const ObjectEntry& entry) {
    return static_cast<std::int32_t>(entry.vertex_index.size());
}

std::int32_t face_total(const ObjectEntry& entry) {
    std::int32_t total = 0;
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        ++total;
    }
    return total;
}

Vec3 vertex_at(const ObjectEntry& entry, std::int32_t index) {
    assert(names_vertex(entry, index));
    const VertexRecord* v = entry.vertex_index[static_cast<std::size_t>(index)];
    return {v->x, v->y, v->z};
}

void add_to_vertex_normal(ObjectEntry& entry, std::int32_t index, Vec3 n) {
    assert(names_vertex(entry, index));
    VertexRecord* v = entry.vertex_index[static_cast<std::size_t>(index)];
    v->nx = add32(v->nx, n.x);
    v->ny = add32(v->ny, n.y);
    v->nz = add32(v->nz, n.z);
}

ObjectEntry* find_entry(const ObjectDirectory& dir, std::string_view name) {
    for (ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        if (e->Name == name) {
            return e;
        }
    }
    return nullptr;
}

// Every record leaves its list before it is freed and the read-out is
// redrawn: a redraw may end the run (Ctrl-C), and the store must then still
// hold only live records, for the release that follows.
void release_records(ObjectDirectory& dir, ObjectEntry& entry, RedrawRun* run) {
    entry.vertex_index.clear();
    while (VertexRecord* v = entry.first_vertex) {
        entry.first_vertex = v->next;
        release_record(dir, dir.vertex_pool, v);
        redraw(dir, run);
    }
    entry.last_vertex = nullptr;
    while (FaceRecord* f = entry.first_face) {
        entry.first_face = f->next;
        release_record(dir, dir.face_pool, f);
        redraw(dir, run);
    }
    entry.last_face = nullptr;
}

void release_all(ObjectDirectory& dir, RedrawRun* run) {
    while (ObjectEntry* entry = dir.first) {
        release_records(dir, *entry, run);
        dir.first = entry->next;
        release_entry(dir, entry);
    }
    dir.last = nullptr;
    dir.objects = ObjectList{};
}

ObjectEntry& entry_to_convert(const SceneObject& object, ObjectEntry& own) {
    if (object.joined || object.entry == nullptr) {
        own = entry_of_its_own(object);
        return own;
    }
    return *object.entry;
}

void set_declared_counts(ObjectEntry& entry, std::int32_t vertices, std::int32_t faces) {
    entry.declared_vertices = vertices;
    entry.declared_faces = faces;
    entry.VertexCount = low_16_bits(vertices);
    entry.FaceCount = low_16_bits(faces);
}

ObjectEntry entry_of_its_own(const SceneObject& object) {
    ObjectEntry entry;
    entry.Name = object.name;
    set_whole_line(entry, object.line);
    entry.line_offset = object.line_offset;
    set_declared_counts(entry, object.declared_vertices, object.declared_faces);
    return entry;
}

}  // namespace polyfold
