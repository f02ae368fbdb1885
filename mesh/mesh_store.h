// The mesh store: the directory of objects found in the scene and, for the
// chosen object, its vertex and face records. Every record lives until it is
// released; every allocation, and every release of a vertex or face record,
// redraws the memory read-out through the directory's hook (within a run of
// records, only when its figure moves: RedrawRun) and moves the memory
// meter by the record's size. Entries are allocated one by one;
// vertex and face records are taken from blocks of many (a record pool), so
// that a mesh of 65,535 vertices costs a few dozen allocations, not 65,535.
// An index kept beside the vertex list reaches a vertex by its 0-based
// position in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_identity.h"
#include "base/memory_meter.h"

namespace polyfold {

struct Vec3 {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct VertexRecord {
    std::int32_t x = 0, y = 0, z = 0;
    std::int32_t nx = 0, ny = 0, nz = 0;  // normal; the running face sum while normals are made
    VertexRecord* next = nullptr;
};

struct FaceRecord {
    std::int32_t a = 0, b = 0, c = 0;  // 0-based vertex positions
    std::int32_t nx = 0, ny = 0, nz = 0;
    FaceRecord* next = nullptr;
};

// The vertex index of an entry: one slot per vertex record, in list order,
// in a block of its own that doubles as it fills (64 slots first). An entry
// without vertex records holds no block; a copy holds a block of its own.
class VertexIndex {
  public:
    VertexIndex() = default;
    VertexIndex(const VertexIndex& other);
    VertexIndex(VertexIndex&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    VertexIndex& operator=(VertexIndex other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~VertexIndex() { clear(); }

    std::size_t size() const { return block_ == nullptr ? 0 : block_->size; }
    bool empty() const { return size() == 0; }
    VertexRecord* operator[](std::size_t at) const { return slots()[at]; }
    VertexRecord* back() const { return slots()[block_->size - 1]; }

    // Makes room for one more slot; a block the system refuses ends the run
    // with status 203 and leaves the index as it was.
    void reserve_one();
    // Takes a slot that reserve_one made room for.
    void push_back(VertexRecord* v) { slots()[block_->size++] = v; }
    // Gives the block back.
    void clear() noexcept;

  private:
    struct Block {
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };
    VertexRecord** slots() const { return reinterpret_cast<VertexRecord**>(block_ + 1); }
    Block* block_ = nullptr;
};

struct ObjectEntry {
    VertexRecord* last_vertex = nullptr;
    VertexRecord* first_vertex = nullptr;
    FaceRecord* last_face = nullptr;
    FaceRecord* first_face = nullptr;
    std::string Name;
    std::int32_t ObjectLine = 0;    // 1-based line number of the Tri-mesh line (see whole_line)
    std::uint16_t VertexCount = 0;  // declared on the Tri-mesh line
    std::uint16_t FaceCount = 0;
    ObjectEntry* next = nullptr;
    bool CreateNormals = false;

    // The counts as declared, whole; VertexCount and FaceCount keep their
    // low 16 bits, which is all a .qmx file can hold.
    std::int32_t declared_vertices = 0;
    std::int32_t declared_faces = 0;
    // The bits of the line number above ObjectLine's 32, for scenes of more
    // lines than it can count.
    std::uint32_t line_high = 0;
    std::uint64_t line_offset = 0;  // byte offset of the Tri-mesh line, to go straight there
    VertexIndex vertex_index;
};

// Sets the counts declared on the entry's Tri-mesh line: whole, and their
// low 16 bits in VertexCount and FaceCount.
void set_declared_counts(ObjectEntry& entry, std::int32_t vertices, std::int32_t faces);

// The entry's line number, whole: ObjectLine holds its low 32 bits.
inline std::uint64_t whole_line(const ObjectEntry& entry) {
    return (std::uint64_t{entry.line_high} << 32) | static_cast<std::uint32_t>(entry.ObjectLine);
}

// Sets ObjectLine to the low 32 bits of `line` and keeps the rest beside it.
inline void set_whole_line(ObjectEntry& entry, std::uint64_t line) {
    entry.ObjectLine = static_cast<std::int32_t>(static_cast<std::uint32_t>(line));
    entry.line_high = static_cast<std::uint32_t>(line >> 32);
}

// What the memory read-out charges for an entry, whatever the record itself
// takes: the size an entry has always been charged, so that the figures
// shown for a scene stay as they were.
inline constexpr std::size_t kEntryBytes = 128;
static_assert(sizeof(ObjectEntry) <= kEntryBytes);

// A Tri-mesh object of the scene as the scan found it. The directory lists
// every one, also those that have no entry of their own: an object named as
// the entry made last is joined into that entry (and an object with an empty
// name before any entry into none), and allocates nothing that the memory
// read-out counts. A value read from the directory's list: the name is the
// entry's (empty without one) and lives as long as the entry.
struct SceneObject {
    std::string_view name;
    std::uint64_t line = 0;              // 1-based number of its Tri-mesh line, whole
    std::uint64_t line_offset = 0;       // where that line starts
    std::int32_t declared_vertices = 0;  // the counts declared on it, whole
    std::int32_t declared_faces = 0;
    std::uint16_t VertexCount = 0;  // and their low 16 bits
    std::uint16_t FaceCount = 0;
    ObjectEntry* entry = nullptr;  // its own entry, the one it is joined into, or none
    bool joined = false;           // it has no entry of its own
};

// What the list keeps of an object that has no entry of its own: the rest
// is its entry's.
struct JoinedObject {
    ObjectEntry* entry = nullptr;  // the one it is joined into, or none
    std::uint64_t line = 0;
    std::uint64_t line_offset = 0;
    std::int32_t declared_vertices = 0;
    std::int32_t declared_faces = 0;
};

// The directory's list of every Tri-mesh object, in file order, read as
// SceneObject values. An object with an entry of its own is that entry; the
// joined ones are kept apart, each behind the entry it is joined into (those
// of no entry ahead of every entry), in a container that does not move them
// as it grows. So a scene of many objects costs the list next to nothing
// beyond its entries. The objects with entries of their own are the entries
// from `first` to the end of the directory's list of entries.
struct ObjectList {
    ObjectEntry* first = nullptr;
    std::deque<JoinedObject> joined;
    std::size_t count = 0;

    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = SceneObject;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SceneObject;

        Iterator() = default;
        Iterator(ObjectEntry* next, std::deque<JoinedObject>::const_iterator joined,
                 std::deque<JoinedObject>::const_iterator joined_end)
            : next_(next), joined_(joined), joined_end_(joined_end) {}

        SceneObject operator*() const;
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return next_ == other.next_ && joined_ == other.joined_;
        }

      private:
        bool at_joined() const { return joined_ != joined_end_ && joined_->entry == owner_; }
        ObjectEntry* owner_ = nullptr;  // the entry passed last, whose joined objects follow it
        ObjectEntry* next_ = nullptr;   // the next entry
        std::deque<JoinedObject>::const_iterator joined_, joined_end_;
    };

    Iterator begin() const { return {first, joined.begin(), joined.end()}; }
    Iterator end() const { return {nullptr, joined.end(), joined.end()}; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
};

// Records of one size handed out from blocks of many. A released record's
// place is taken by the next one; the blocks go back to the system when the
// pool holds no live record any more (or with the pool). The meter is no
// business of the pool: the store charges every record on its own.
struct RecordBlock;
struct RecordPool {
    std::size_t record_bytes = 0;
    RecordBlock* newest = nullptr;  // the block records are taken from; it links the older ones
    std::size_t taken_from_newest = 0;
    void* released = nullptr;  // places of released records, each linked through its first bytes
    std::size_t live = 0;      // records handed out and not yet released

    explicit RecordPool(std::size_t bytes) : record_bytes(bytes) {}
    ~RecordPool();
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
};

struct ObjectDirectory {
    ObjectEntry* first = nullptr;
    ObjectEntry* last = nullptr;
    ObjectList objects;  // every Tri-mesh object, in file order

    MemoryMeter* meter = nullptr;     // accounts for every record; none in some tests
    std::function<void()> on_change;  // redraws the memory read-out

    // Where the vertex and face records of every entry come from.
    RecordPool vertex_pool{sizeof(VertexRecord)};
    RecordPool face_pool{sizeof(FaceRecord)};

    // The scene file that the entries' line numbers and offsets belong to, as
    // the scan found it; every later pass checks that the file is still this
    // one and sets the flag when it is not.
    std::optional<FileIdentity> scanned_file;
    bool scanned_file_changed = false;
};

// An entry for an object that has none of its own (one that the directory
// joins into the entry of its name before it, or an empty name ahead of
// every entry), for a conversion of just that object: its name, line and
// counts, no records. The directory does not hold it, so it allocates
// nothing that the read-out counts; its records are released like any
// entry's.
ObjectEntry entry_of_its_own(const SceneObject& object);

// The entry that converts `object`: the directory's own entry of it, or, for
// an object without one, `own` made its entry of its own.
ObjectEntry& entry_to_convert(const SceneObject& object, ObjectEntry& own);

// Allocates an entry, redraws the gauge, fills it and links it at the end.
ObjectEntry& append_entry(ObjectDirectory& dir, std::string_view name, std::uint64_t line,
                          std::uint64_t offset);

// Notes the newest entry as an object of its own, or an object joined into
// the newest entry (none before the first), at the end of the list. The list
// is not one of the records the read-out counts, but a refusal of its memory
// ends the run with status 203 as theirs does.
void note_own_object(ObjectDirectory& dir, ObjectEntry& entry);
void note_joined_object(ObjectDirectory& dir, const JoinedObject& object);

// Records appended or released one after another with nothing else put on
// the screen in between (a mesh read, a release): the read-out is redrawn
// for the first record and then for every record that moves its figure, the
// free kilobytes of the meter. The redraws left out would have drawn the
// figure already shown, at the place it is shown. Without a meter every
// record redraws.
struct RedrawRun {
    std::int64_t shown_kb = -1;  // the figure of the run's last redraw; none yet
};

// Allocates a vertex (or face) record, links it at the end of the entry's
// list and redraws the gauge (within `run`, when its figure moved).
void append_vertex(ObjectDirectory& dir, ObjectEntry& entry, std::int32_t x, std::int32_t y,
                   std::int32_t z, RedrawRun* run = nullptr);
void append_face(ObjectDirectory& dir, ObjectEntry& entry, std::int32_t a, std::int32_t b,
                 std::int32_t c, RedrawRun* run = nullptr);

// Number of vertex (face) records in the entry's list.
std::int32_t vertex_total(const ObjectEntry& entry);
std::int32_t face_total(const ObjectEntry& entry);

// Position of the vertex at a 0-based index; the index must name a vertex
// (asserted).
Vec3 vertex_at(const ObjectEntry& entry, std::int32_t index);

// Adds `v` to the normal of the vertex at a 0-based index (32-bit additions
// that wrap rather than overflow); the index must name a vertex (asserted).
void add_to_vertex_normal(ObjectEntry& entry, std::int32_t index, Vec3 v);

// The first entry whose name equals `name` exactly, or null.
ObjectEntry* find_entry(const ObjectDirectory& dir, std::string_view name);

// Releases the entry's vertex records, then its face records, with a gauge
// redraw after each (within `run`, when its figure moved); the entry itself
// stays.
void release_records(ObjectDirectory& dir, ObjectEntry& entry, RedrawRun* run = nullptr);

// Releases every record in directory order: each entry's vertices, then its
// faces (a gauge redraw after each, as release_records), then the entry
// itself (no redraw); the list of objects is emptied with them.
void release_all(ObjectDirectory& dir, RedrawRun* run = nullptr);

}  // namespace polyfold
