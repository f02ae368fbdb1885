// Binary glTF 2.0 (.glb): one buffer with the positions, the unit normals
// (when the file has them) and the indices as unsigned 32-bit integers; one
// mesh of one triangle primitive in one node of the scene. tinygltf builds
// the JSON and the container and writes them into the output's sink.
#include <tiny_gltf.h>

#include <bit>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>

#include "base/run_error.h"
#include "qmxtool/export_mesh.h"

namespace polyfold::qmxtool {

namespace {

// An output stream buffer that hands every byte to the file's sink. A
// failed write throws the sink's RuntimeError; the stream lets it through
// because its badbit raises exceptions.
class SinkBuffer : public std::streambuf {
  public:
    explicit SinkBuffer(FileSink& sink) : sink_(sink) {}

  protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        sink_put(sink_, reinterpret_cast<const std::uint8_t*>(data),
                 static_cast<std::size_t>(size));
        return size;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const auto byte = static_cast<std::uint8_t>(traits_type::to_char_type(ch));
            sink_put(sink_, &byte, 1);
        }
        return traits_type::not_eof(ch);
    }

  private:
    FileSink& sink_;
};

// Appends the bytes of `values` to the buffer and describes them with a
// view; gives the view's number.
template <typename T>
int add_view(tinygltf::Model& model, const std::vector<T>& values, int target) {
    tinygltf::Buffer& buffer = model.buffers[0];
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.data.size();
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    buffer.data.resize(buffer.data.size() + view.byteLength);
    std::memcpy(buffer.data.data() + view.byteOffset, values.data(), view.byteLength);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

int add_accessor(tinygltf::Model& model, int view, int component, int type, std::size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = component;
    a.type = type;
    a.count = count;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size() - 1);
}

// The buffer takes the arrays' bytes as they are in memory: glTF wants
// little-endian IEEE floats and integers, which is how this machine stores
// them (checked at compile time).
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(std::endian::native == std::endian::little);

tinygltf::Model build_model(const ExportMesh& mesh) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "qmxtool";
    tinygltf::Scene scene;
    scene.name = mesh.name.empty() ? "qmx" : mesh.name;  // a scene of nothing is still an object
    if (!mesh.positions.empty()) {
        model.buffers.emplace_back();
        tinygltf::Primitive primitive;
        const int positions =
            add_accessor(model, add_view(model, mesh.positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, mesh.positions.size());
        // The position accessor carries the bounding box, which glTF requires.
        tinygltf::Accessor& box = model.accessors[static_cast<std::size_t>(positions)];
        box.minValues.assign(mesh.positions[0].begin(), mesh.positions[0].end());
        box.maxValues = box.minValues;
        for (const Vec3& p : mesh.positions) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                box.minValues[axis] = std::min(box.minValues[axis], double{p[axis]});
                box.maxValues[axis] = std::max(box.maxValues[axis], double{p[axis]});
            }
        }
        primitive.attributes["POSITION"] = positions;
        if (!mesh.normals.empty()) {
            primitive.attributes["NORMAL"] = add_accessor(
                model, add_view(model, mesh.normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, mesh.normals.size());
        }
        if (mesh.faces.empty()) {
            primitive.mode = TINYGLTF_MODE_POINTS;  // vertices without faces stay visible
        } else {
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            primitive.indices = add_accessor(
                model, add_view(model, mesh.faces, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, 3 * mesh.faces.size());
        }
        tinygltf::Mesh gltf_mesh;
        gltf_mesh.name = mesh.name;
        gltf_mesh.primitives.push_back(primitive);
        model.meshes.push_back(gltf_mesh);
        tinygltf::Node node;
        node.name = mesh.name;
        node.mesh = 0;
        model.nodes.push_back(node);
        scene.nodes.push_back(0);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return model;
}

}  // namespace

void write_glb(FileSink& sink, const ExportMesh& mesh) {
    const tinygltf::Model model = build_model(mesh);
    SinkBuffer buffer(sink);
    std::ostream stream(&buffer);
    stream.exceptions(std::ios::badbit);
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToStream(&model, stream, false, true) || !stream) {
        throw RuntimeError{kStatusShortWrite, "the glTF writer could not write its file", true};
    }
}

}  // namespace polyfold::qmxtool
