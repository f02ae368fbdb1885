/*
 * Turns one object's vertex and face lists into the byte stream of a .qmx file. write_mesh_file
 * passes replace_file a callback around put_records, which emits the header and then walks each
 * list twice, because normals follow the whole array they belong to. The lists are only read, so
 * coordinates and normals must be final before the call.
 */
#include "output/mesh_file.h"

namespace polyfold {

namespace {

void put_triple(FileSink& sink, std::int32_t a, std::int32_t b, std::int32_t c) {
    std::uint8_t bytes[qmx::kTripleSize];
    qmx::encode_triple(bytes, {a, b, c});
    sink_put(sink, bytes, sizeof bytes);
}

// Header, positions, vertex normals, faces, face normals.
void put_records(FileSink& sink, std::string_view object_name, const ObjectEntry& entry,
                 const ConversionSettings& settings) {
    const auto header = qmx::encode_header(mesh_header(object_name, entry, settings));
    sink_put(sink, header.data(), header.size());
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        put_triple(sink, v->x, v->y, v->z);
    }
    for (const VertexRecord* v = entry.first_vertex; v != nullptr; v = v->next) {
        put_triple(sink, v->nx, v->ny, v->nz);
    }
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        put_triple(sink, f->a, f->b, f->c);
    }
    for (const FaceRecord* f = entry.first_face; f != nullptr; f = f->next) {
        put_triple(sink, f->nx, f->ny, f->nz);
    }
}

}  // namespace

qmx::Header mesh_header(std::string_view object_name, const ObjectEntry& entry,
                        const ConversionSettings& settings) {
    // The counts come from the entry's 16-bit fields, not from the lists, so the header describes
    // the arrays correctly only if each list holds as many records as its field says.
    return qmx::make_header(object_name, entry.VertexCount, entry.FaceCount, settings.eye_distance,
                            settings.z_offset);
}

WriteResult write_mesh_file(const ConversionSettings& settings, std::string_view object_name,
                            const ObjectEntry& entry) {
    return replace_file(settings.output_path, settings.input_path,
                        [&](FileSink& sink) { put_records(sink, object_name, entry, settings); });
}

}  // namespace polyfold
