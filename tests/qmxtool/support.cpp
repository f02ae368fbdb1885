/*
 * Runs the programs under test as separate processes and converts between files' bytes and
 * structures that tests can compare. Input comes either from polyfold, run on the sample scene in
 * a TempDir, or from a mesh filled in by hand and encoded. Output is read back from a PNG or GLB
 * held in a string, or through assimp for a file on disk. The PNG and GLB readers report failure
 * through ok, which a caller must check before using the other fields.
 */
#include "tests/qmxtool/support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <regex>
#include <utility>

namespace polyfold::qmxtool_test {

// dir becomes the working directory, so tests can pass bare file names and find them unchanged in
// the messages.
ProcessResult run_qmxtool(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv{QMXTOOL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::ProcessOptions options;
    options.dir = dir;
    return e2e::run_process(argv, options);
}

std::string convert_sample(const TempDir& dir, const std::string& name, bool normals,
                           const std::vector<std::string>& numbers) {
    e2e::copy_sample(dir, "scene.asc");
    std::vector<std::string> args{"scene.asc"};
    args.insert(args.end(), numbers.begin(), numbers.end());
    const ProcessResult r =
        e2e::run_polyfold(args, dir.path(), name + "\n" + (normals ? "y" : "n"));
    // ADD_FAILURE marks the test as failed but lets it run on, since a function returning a value
    // cannot use ASSERT; the caller gets an empty string.
    if (r.status != 0) {
        ADD_FAILURE() << "polyfold failed converting " << name << ": " << r.out << r.err;
        return "";
    }
    // The result is copied to a file of its own, because a second conversion in the same directory
    // writes scene.qmx again.
    const auto bytes = dir.read("scene.qmx");
    std::string file = name;
    file.erase(std::remove(file.begin(), file.end(), ' '), file.end());
    dir.write(file + ".qmx", bytes.value_or(""));
    return bytes.value_or("");
}

qmx::Mesh make_mesh(const std::string& name, std::vector<qmx::Triple> positions,
                    std::vector<qmx::Triple> vertex_normals, std::vector<qmx::Triple> faces,
                    std::vector<qmx::Triple> face_normals, std::int32_t eye_distance,
                    std::int32_t z_offset) {
    qmx::Mesh m;
    m.has_header = true;
    // The counts must be taken before the vectors are moved from. They are 16-bit, so at most
    // 65535 vertices and faces fit.
    m.header = qmx::make_header(name, static_cast<std::uint16_t>(positions.size()),
                                static_cast<std::uint16_t>(faces.size()), eye_distance, z_offset);
    m.positions = std::move(positions);
    m.vertex_normals = std::move(vertex_normals);
    m.faces = std::move(faces);
    m.face_normals = std::move(face_normals);
    m.size = qmx::file_size(m.positions.size(), m.faces.size());
    return m;
}

std::string mesh_bytes(const qmx::Mesh& mesh) {
    const std::vector<std::uint8_t> b = qmx::encode_mesh(mesh);
    return std::string(b.begin(), b.end());
}

// Rows lie one after another at three bytes a pixel: (320, 240) in a picture 640 wide starts at
// byte 461760. x and y must lie inside the picture.
Png::Pixel Png::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Png decode_png(const std::string& bytes) {
    Png out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return out;
    }
    // The format has to be set between the two libpng calls: PNG_IMAGE_SIZE computes the buffer
    // from it, and finish_read converts to it.
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return out;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.ok = true;
    return out;
}

AssimpCounts assimp_counts(const std::string& path) {
    // assimp's info command takes its options behind the file name; -r keeps
    // the vertices as they are instead of joining identical ones.
    e2e::ProcessOptions options;
    const ProcessResult r = e2e::run_process({ASSIMP_BINARY, "info", path, "-r"}, options);
    AssimpCounts c;
    c.output = r.out + r.err;
    std::smatch m;
    // The leading newline ties the match to the start of a line. Without a match the count keeps
    // its initial value.
    if (r.status == 0 && std::regex_search(r.out, m, std::regex("\nVertices: +([0-9]+)"))) {
        c.vertices = std::stol(m[1]);
    }
    if (r.status == 0 && std::regex_search(r.out, m, std::regex("\nFaces: +([0-9]+)"))) {
        c.faces = std::stol(m[1]);
    }
    return c;
}

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    // Going through unsigned char matters where char is signed: a byte of 0x80 would otherwise
    // widen to 0xFFFFFF80 and spoil the upper bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

}  // namespace

Glb split_glb(const std::string& bytes) {
    Glb g;
    // 20 bytes are the 12-byte file header and the first chunk's length and type, all read before
    // the next size check.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0 || le32(bytes, 4) != 2) {
        g.error = "no glTF 2 header";
        return g;
    }
    g.declared_length = le32(bytes, 8);
    std::size_t at = 12;
    const std::uint32_t json_length = le32(bytes, at);
    if (le32(bytes, at + 4) != 0x4E4F534A || at + 8 + json_length > bytes.size()) {
        g.error = "no JSON chunk";
        return g;
    }
    g.json = bytes.substr(at + 8, json_length);
    at += 8 + json_length;
    // A file may end after its JSON chunk; bin then stays empty.
    if (at < bytes.size()) {
        const std::uint32_t bin_length = le32(bytes, at);
        if (at + 8 > bytes.size() || le32(bytes, at + 4) != 0x004E4942 ||
            at + 8 + bin_length > bytes.size()) {
            g.error = "a broken BIN chunk";
            return g;
        }
        g.bin = bytes.substr(at + 8, bin_length);
        at += 8 + bin_length;
    }
    if (at != bytes.size()) {
        g.error = "bytes after the chunks";
        return g;
    }
    g.ok = true;
    return g;
}

}  // namespace polyfold::qmxtool_test
