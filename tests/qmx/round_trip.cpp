/*
 * Checks mesh files by decoding them and encoding the result again, and walks a folder to do so
 * for each .qmx file in it. size_fits_header decides from the raw bytes which outcome to expect,
 * so the reader is not judged by its own arithmetic. Files that fit must give back identical
 * bytes; the others must end in a size problem and yield no arrays.
 */
#include "tests/qmx/round_trip.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "qmx/reader.h"

namespace polyfold::testing {

namespace {

// The pointer stays valid only while the string lives unchanged.
const std::uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The header's counts read straight from the bytes, apart from the reader.
bool size_fits_header(const std::string& bytes) {
    // Keeps the reads at offsets 12 to 15 inside the string.
    if (bytes.size() < 24) {
        return false;
    }
    // The casts to unsigned char keep bytes from 0x80 up from turning negative where char is
    // signed.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Counts of 4 and 4, for example, require 24 + 24 * 8 = 216 bytes.
    return bytes.size() == 24 + 24 * (u16(12) + u16(14));
}

}  // namespace

::testing::AssertionResult reads_back_exactly(const std::string& bytes) {
    const qmx::ReadResult r = qmx::read_qmx(bytes_of(bytes), bytes.size());
    if (!r.consistent()) {
        return ::testing::AssertionFailure()
               << "the reader finds a problem: " << r.problems.front().message;
    }
    const std::vector<std::uint8_t> again = qmx::encode_mesh(r.mesh);
    if (std::string(again.begin(), again.end()) != bytes) {
        return ::testing::AssertionFailure() << "the records read encode to other bytes";
    }
    return ::testing::AssertionSuccess();
}

int expect_mesh_files_read_back(const std::string& folder) {
    namespace fs = std::filesystem;
    int read_back = 0;
    // A folder that cannot be opened gives an empty walk and a result of 0 instead of an
    // exception.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // Symbolic links (to /dev/full, say) and devices are no files of the converter.
        if (entry.path().extension() != ".qmx" || !entry.is_regular_file(ec) ||
            entry.is_symlink(ec)) {
            // is_regular_file follows links, so a link to a regular file needs the separate
            // is_symlink test to be passed over.
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) {
            continue;
        }
        std::ostringstream content;
        // An empty file inserts nothing and sets content's fail bit, but str() still gives an
        // empty string, which goes on to the short_file branch.
        content << in.rdbuf();
        const std::string bytes = content.str();
        if (size_fits_header(bytes)) {
            EXPECT_TRUE(reads_back_exactly(bytes)) << entry.path();
            ++read_back;
            continue;
        }
        const qmx::ReadResult r = qmx::read_qmx(bytes_of(bytes), bytes.size());
        if (r.problems.empty()) {
            ADD_FAILURE() << entry.path() << ": a size that does not fit the header is no problem";
            continue;
        }
        const qmx::ProblemKind expected =
            bytes.size() < 24 ? qmx::ProblemKind::short_file : qmx::ProblemKind::size_mismatch;
        // A wrong constant may be listed as well, but before the size problem, so the last entry
        // is the one to compare.
        EXPECT_EQ(r.problems.back().kind, expected) << entry.path();
        EXPECT_TRUE(r.mesh.positions.empty() && r.mesh.faces.empty()) << entry.path();
    }
    return read_back;
}

}  // namespace polyfold::testing
