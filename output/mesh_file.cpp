/*
 * Streams one object's vertex and face lists into its mesh file. write_mesh_file hands put_records
 * to replace_file as a callback; replace_file opens the destination and supplies the sink. Triples
 * pass through a chunk into the sink's own buffer, and an exception on the way ends the write
 * there.
 */
#include "output/mesh_file.h"

#include <cstddef>
#include <cstdint>

namespace polyfold {

namespace {

// Triples gathered into chunks of some kilobytes before they go to the
// sink, so that a large mesh costs one copy per chunk, not per triple.
struct TripleChunk {
    FileSink& sink;
    // A whole number of triples, so `used` lands exactly on the end and put can test for equality.
    std::uint8_t bytes[qmx::kTripleSize * 512];
    std::size_t used = 0;

    explicit TripleChunk(FileSink& to) : sink(to) {}

    void put(std::int32_t a, std::int32_t b, std::int32_t c) {
        if (used == sizeof bytes) {
            flush();
        }
        qmx::encode_triple(bytes + used, {a, b, c});
        used += qmx::kTripleSize;
    }
    void flush() {
        sink_put(sink, bytes, used);
        used = 0;
    }
};

// Header, positions, vertex normals, faces, face normals.
void put_records(FileSink& sink, std::string_view object_name, const ObjectEntry& entry,
                 const ConversionSettings& settings) {
    const auto header = qmx::encode_header(mesh_header(object_name, entry, settings));
    sink_put(sink, header.data(), header.size());
    TripleChunk chunk{sink};
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        chunk.put(v->x, v->y, v->z);
    }
    // A second walk in the same order keeps the nth normal matched to the nth vertex.
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        chunk.put(v->nx, v->ny, v->nz);
    }
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        chunk.put(f->a, f->b, f->c);
    }
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        chunk.put(f->nx, f->ny, f->nz);
    }
    // The chunk has no flushing destructor, so the tail goes out here: 600 vertices without faces
    // make 1200 triples, two full chunks and 176 left.
    chunk.flush();
}

}  // namespace

qmx::Header mesh_header(std::string_view object_name, const ObjectEntry& entry,
                        const ConversionSettings& settings) {
    return qmx::make_header(object_name, entry.VertexCount, entry.FaceCount, settings.eye_distance,
                            settings.z_offset);
}

WriteResult write_mesh_file(const ConversionSettings& settings, std::string_view object_name,
                            const ObjectEntry& entry) {
    // Capturing by reference works because replace_file runs the callback before it returns.
    return replace_file(settings.output_path, settings.input_path,
                        [&](FileSink& sink) { put_records(sink, object_name, entry, settings); });
}

}  // namespace polyfold
