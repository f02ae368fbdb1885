// The phases of a conversion from the directory scan to the normals, in the
// order a run goes through them, for the tests and the fuzz target that
// drive them on scene files. No test framework here: the fuzz build compiles
// this file too.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "asc/lenient_finding.h"
#include "asc/mesh_reader.h"
#include "base/settings.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// For the tests' messages.
inline void PrintTo(const LenientFinding& f, std::ostream* os) {
    *os << "{" << f.objects << " objects" << (f.apart ? ", apart" : "")
        << (f.behind_header ? ", behind a header" : "") << ", \"" << f.spelled_otherwise << "\"}";
}

}  // namespace polyfold

namespace polyfold::support {

enum class SceneScan {
    not_opened,   // the file does not open
    no_tri_mesh,  // the scan saw no Tri-mesh object
    scanned,      // the entries are made and hold their declared counts
};

// scan_directory of the file at `path` into `dir` (strict, or `lenient`).
SceneScan scan_scene(const std::string& path, ObjectDirectory& dir, bool lenient = false);

// read_entry_mesh for the first entry named `name`, the one that the
// dialogue chooses by that name; when there is none, nothing is read and
// the result is complete.
MeshReadResult read_named_mesh(std::string_view name, ObjectDirectory& dir,
                               const ConversionSettings& settings);

// How far the conversion of one object got.
enum class ObjectConversion {
    not_read,     // no entry has the name, or its mesh was not read to the end
    not_centred,  // no vertices, or centred coordinates beyond 32 bits
    bad_face,     // a face names no vertex
    converted,    // read and centred, with normals when they were asked for
};

// The object phases for the entry that the name `name` chooses: read_named_mesh,
// center_mesh, find_bad_face, then compute_normals when `normal_size` is
// given.
ObjectConversion convert_object(std::string_view name, ObjectDirectory& dir,
                                const ConversionSettings& settings,
                                std::optional<std::int16_t> normal_size);

// convert_object for every name of the directory once, in directory order
// (an entry whose name an earlier entry has is never chosen); the entries
// that were converted.
std::vector<ObjectEntry*> convert_every_object(ObjectDirectory& dir,
                                               const ConversionSettings& settings,
                                               std::optional<std::int16_t> normal_size);

// A Tri-mesh object as a header pass hands it over.
struct PassedHeader {
    std::string name;
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    bool operator==(const PassedHeader&) const = default;
};

// What a header pass gives: every object it hands over, in order, and the
// lenient reading's finding.
struct HeaderPass {
    std::vector<PassedHeader> headers;
    LenientFinding finding;
    bool operator==(const HeaderPass&) const = default;
};

// The header pass over the file at `path`. The plain pass reads with the
// usual buffer; the pass over chunks cuts the file at `cuts` (or into
// `threads` equal shares) and reads at most `read_limit` bytes at a time. A
// file that does not open is a runtime error.
HeaderPass plain_header_pass(const std::string& path, bool lenient);
HeaderPass header_pass_cut_at(const std::string& path, bool lenient,
                              const std::vector<std::uint64_t>& cuts, std::size_t read_limit);
HeaderPass header_pass_in_chunks(const std::string& path, bool lenient, int threads,
                                 std::size_t read_limit);

}  // namespace polyfold::support
