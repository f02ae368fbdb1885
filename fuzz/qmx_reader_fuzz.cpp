// libFuzzer target: any bytes as a .qmx file, through the reader. Whatever
// the bytes, the reader must not crash, must read the arrays exactly when
// the size fits the header, must name every face index outside the
// vertices, and a file without problems must encode back to its own bytes.
// Build with clang: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
// -DPOLYFOLD_FUZZ=ON, then ./build-fuzz/qmx_reader_fuzz -max_total_time=60.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qmx/layout.h"
#include "qmx/reader.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t bad_faces(const qmx::Mesh& m) {
    std::size_t bad = 0;
    const auto outside = [&](std::int32_t i) {
        return i < 0 || static_cast<std::size_t>(i) >= m.positions.size();
    };
    for (const qmx::Triple& f : m.faces) {
        bad += (outside(f.x) || outside(f.y) || outside(f.z)) ? 1 : 0;
    }
    return bad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qmx::ReadResult r = qmx::read_qmx(data, size);
    const qmx::Mesh& m = r.mesh;
    check(m.size == size);
    check(m.has_header == (size >= qmx::kHeaderSize));
    std::size_t counted_faces = 0;
    for (const qmx::Problem& p : r.problems) {
        check(!p.message.empty());
        counted_faces += p.kind == qmx::ProblemKind::face_index ? 1 : 0;
    }
    if (!m.has_header) {
        check(r.problems.size() == 1 && r.problems[0].kind == qmx::ProblemKind::short_file);
        return 0;
    }
    const bool fits = size == qmx::file_size(m.header.vertex_count, m.header.face_count);
    check(m.positions.size() == (fits ? m.header.vertex_count : 0u));
    check(m.vertex_normals.size() == m.positions.size());
    check(m.faces.size() == (fits ? m.header.face_count : 0u));
    check(m.face_normals.size() == m.faces.size());
    check(counted_faces == bad_faces(m));
    if (fits) {
        const std::vector<std::uint8_t> again = qmx::encode_mesh(m);
        check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    }
    return 0;
}
