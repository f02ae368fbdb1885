// libFuzzer target: qmxtool's exports and render on consistent but hostile
// meshes. The bytes describe the mesh (its counts, coordinates that may be
// the extremes of 32 bits, faces that may be degenerate, repeat one another
// or fill the picture, normals or none, the viewing numbers) and a view
// (angles, --fit, --up z, --right-handed, eye_distance and z_offset of its
// own); once they run out, a generator seeded by them goes on, so that a
// short input can stand for 65,535 faces. Every export must give a file of
// the mesh's counts (the glTF one read back by tinygltf), and the render must
// give a picture of the size asked for at a small and at the usual size, in
// bounded time: run with -timeout=10, so that a render of a few seconds is a
// finding. Build with clang: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
// -DPOLYFOLD_FUZZ=ON, then ./build-fuzz/qmxtool_fuzz -timeout=10
// -max_total_time=60 fuzz/corpus/qmxtool.
#include <sys/mman.h>
#include <unistd.h>

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "output/replace_file.h"
#include "qmx/layout.h"
#include "qmx/reader.h"
#include "qmxtool/export_mesh.h"
#include "qmxtool/png_file.h"
#include "qmxtool/render.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The input's bytes, then a xorshift generator seeded by all of them.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
        for (std::size_t i = 0; i < size; ++i) {
            state_ = (state_ ^ data[i]) * 0x100000001B3ull;
        }
        state_ |= 1;
    }
    std::uint8_t u8() {
        if (at_ < size_) {
            return data_[at_++];
        }
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint8_t>(state_ >> 24);
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | std::uint32_t{u16()} << 16; }

    // A number as a header field or a coordinate: small, as large as a
    // mesh gets, any 32 bits, or one of the extremes.
    std::int32_t number() {
        const std::uint8_t kind = u8();
        switch (kind % 4) {
            case 0:
                return static_cast<std::int8_t>(u8()) * (1 + kind / 4);
            case 1:
                return static_cast<std::int16_t>(u16()) * 64;
            case 2:
                return static_cast<std::int32_t>(u32());
            default: {
                static const std::int32_t extremes[] = {INT32_MIN,     INT32_MAX, 0,         -1, 1,
                                                        INT32_MIN + 1, 1 << 30,   -(1 << 30)};
                return extremes[kind / 4 % 8];
            }
        }
    }
    qmx::Triple triple() { return {number(), number(), number()}; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint64_t state_ = 0xCBF29CE484222325ull;
};

qmx::Mesh make_mesh(Bytes& in) {
    const std::uint8_t flags = in.u8();
    std::string name;
    for (int n = in.u8() % 13; n > 0; --n) {
        name += static_cast<char>(in.u8());
    }
    const std::int32_t eye_distance = in.number();
    const std::int32_t z_offset = in.number();
    // One input in four may have up to 65,535 vertices and faces.
    const bool large = (flags & 0xC0) == 0xC0;
    const std::size_t vertices = 1 + in.u16() % (large ? 65535 : 256);
    const std::size_t faces = in.u16() % (large ? 65536 : 512);

    qmx::Mesh m;
    m.has_header = true;
    m.header = qmx::make_header(name, static_cast<std::uint16_t>(vertices),
                                static_cast<std::uint16_t>(faces), eye_distance, z_offset);
    for (std::size_t i = 0; i < vertices; ++i) {
        m.positions.push_back(in.triple());
        m.vertex_normals.push_back((flags & 1) != 0 ? in.triple() : qmx::Triple{0, 0, 0});
    }
    // A few faces of their own; the others repeat them in turn (flag 4) or
    // name vertices of their own.
    const std::size_t own =
        (flags & 4) != 0 ? std::min<std::size_t>(faces, 1 + in.u8() % 8) : faces;
    const auto index = [&] { return static_cast<std::int32_t>(in.u16() % vertices); };
    for (std::size_t i = 0; i < faces; ++i) {
        if (i < own) {
            m.faces.push_back({index(), index(), index()});
            m.face_normals.push_back((flags & 2) != 0 ? in.triple() : qmx::Triple{0, 0, 0});
        } else {
            m.faces.push_back(m.faces[i % own]);
            m.face_normals.push_back(m.face_normals[i % own]);
        }
    }
    m.size = qmx::file_size(vertices, faces);
    return m;
}

polyfold::qmxtool::View make_view(Bytes& in) {
    polyfold::qmxtool::View v;
    const std::uint8_t flags = in.u8();
    v.tilt = static_cast<std::int16_t>(in.u16()) / 64.0;
    v.turn = static_cast<std::int16_t>(in.u16()) / 64.0;
    v.fit = (flags & 1) != 0;
    v.z_up = (flags & 2) != 0;
    v.right_handed = (flags & 4) != 0;
    if (!v.fit && (flags & 8) != 0) {
        v.eye_distance = in.number();
    }
    if (!v.fit && (flags & 16) != 0) {
        v.z_offset = in.number();
    }
    return v;
}

// What an export wrote: the file's bytes and those still in the sink.
std::string written(const std::function<void(polyfold::FileSink&)>& write) {
    static const int fd = memfd_create("qmxtool-fuzz", 0);
    check(fd >= 0);
    check(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
    polyfold::FileSink sink;
    sink.fd = fd;
    sink.buffer.resize(1 << 16);
    sink.what = "writing the fuzz output";
    write(sink);
    const off_t flushed = lseek(fd, 0, SEEK_CUR);
    check(flushed >= 0);
    std::string bytes(static_cast<std::size_t>(flushed), '\0');
    check(pread(fd, bytes.data(), bytes.size(), 0) == flushed);
    bytes.append(reinterpret_cast<const char*>(sink.buffer.data()), sink.used);
    return bytes;
}

std::size_t lines_starting(const std::string& text, const char* start) {
    std::size_t n = 0;
    const std::size_t length = std::strlen(start);
    for (std::size_t at = 0; at < text.size();) {
        n += text.compare(at, length, start) == 0 ? 1 : 0;
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return n;
}

void check_exports(const qmx::Mesh& mesh) {
    using namespace polyfold::qmxtool;
    const ExportMesh e = prepare_export(mesh);
    const std::size_t v = mesh.positions.size(), f = mesh.faces.size();
    check(e.positions.size() == v && e.faces.size() == f);
    check(e.normals.empty() || e.normals.size() == v);
    for (const Vec3& n : e.normals) {
        const double length =
            std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
        check(std::abs(length - 1) < 1e-3);
    }

    const std::string obj = written([&](polyfold::FileSink& s) { write_obj(s, e, "fuzz.qmx"); });
    check(lines_starting(obj, "v ") == v);
    check(lines_starting(obj, "vn ") == (e.normals.empty() ? 0 : v));
    check(lines_starting(obj, "f ") == f);

    const std::string ply = written([&](polyfold::FileSink& s) { write_ply(s, e, "fuzz.qmx"); });
    const std::size_t body = ply.find("end_header\n");
    check(body != std::string::npos);
    check(ply.size() - (body + 11) == v * (e.normals.empty() ? 12 : 24) + f * 13);

    const std::string glb = written([&](polyfold::FileSink& s) { write_glb(s, e); });
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    check(loader.LoadBinaryFromMemory(&model, &error, &warning,
                                      reinterpret_cast<const unsigned char*>(glb.data()),
                                      static_cast<unsigned int>(glb.size())));
    check(model.meshes.size() == 1 && model.meshes[0].primitives.size() == 1);
    const tinygltf::Primitive& p = model.meshes[0].primitives[0];
    check(model.accessors[static_cast<std::size_t>(p.attributes.at("POSITION"))].count == v);
    check(p.attributes.count("NORMAL") == (e.normals.empty() ? 0u : 1u));
    check(f == 0 ? p.indices < 0
                 : model.accessors[static_cast<std::size_t>(p.indices)].count == 3 * f);
}

void check_render(const qmx::Mesh& mesh, polyfold::qmxtool::View view, int width, int height) {
    view.width = width;
    view.height = height;
    const polyfold::qmxtool::Preview p = polyfold::qmxtool::render_preview(mesh, view);
    check(p.image.width == width && p.image.height == height);
    check(p.image.rgb.size() == static_cast<std::size_t>(width) * height * 3);
    const std::vector<std::uint8_t> png = polyfold::qmxtool::encode_png(p.image);
    check(png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G');
    check(p.clipped_faces <= mesh.faces.size() && p.left_out_faces <= mesh.faces.size());
    check(p.caption.find(std::to_string(mesh.faces.size()) +
                         (mesh.faces.size() == 1 ? " face, " : " faces, ")) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const qmx::Mesh mesh = make_mesh(in);
    const polyfold::qmxtool::View view = make_view(in);
    const std::uint8_t sizes = in.u8();

    // The mesh is consistent: the reader takes its bytes back as they are.
    const std::vector<std::uint8_t> bytes = qmx::encode_mesh(mesh);
    check(qmx::read_qmx(bytes.data(), bytes.size()).consistent());

    check_exports(mesh);
    check_render(mesh, view, 1 + sizes % 48, 1 + sizes / 8 % 32);
    if ((sizes & 0xC0) == 0xC0) {
        check_render(mesh, view, 640, 480);
    }
    return 0;
}
