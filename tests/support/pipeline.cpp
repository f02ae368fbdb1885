/*
 * Runs the converter's steps in sequence for tests and reports the step at which an object
 * stopped. The ObjectDirectory links them: scanning a scene fills it, and reading and conversion
 * then look entries up in it by name, so the scan has to come first. The header passes work apart
 * from it, running one of three scanners over a file and gathering the headers in one common form.
 */
#include "tests/support/pipeline.h"

#include "asc/directory_scan.h"
#include "asc/header_scan.h"
#include "asc/mesh_reader.h"
#include "asc/text_file.h"
#include "mesh/geometry.h"

namespace polyfold::support {

SceneScan scan_scene(const std::string& path, ObjectDirectory& dir, bool lenient) {
    TextFile file;
    if (!open_text_file(file, path)) {
        return SceneScan::not_opened;
    }
    if (!scan_directory(file, dir, lenient)) {
        return SceneScan::no_tri_mesh;
    }
    return SceneScan::scanned;
}

MeshReadResult read_named_mesh(std::string_view name, ObjectDirectory& dir,
                               const ConversionSettings& settings) {
    ObjectEntry* const entry = find_entry(dir, name);
    // A name without an entry also gives `complete`, with nothing read; a caller who needs to tell
    // the two apart has to look the entry up itself, as convert_object does.
    if (entry == nullptr) {
        return MeshReadResult::complete;
    }
    return read_entry_mesh(dir, *entry, settings);
}

ObjectConversion convert_object(std::string_view name, ObjectDirectory& dir,
                                const ConversionSettings& settings,
                                std::optional<std::int16_t> normal_size) {
    ObjectEntry* const entry = find_entry(dir, name);
    if (entry == nullptr || read_named_mesh(name, dir, settings) != MeshReadResult::complete) {
        return ObjectConversion::not_read;
    }
    // Nothing is undone when a later step stops the conversion: an entry reported as bad_face has
    // already been through the centring.
    if (center_mesh(*entry) != CenterResult::centred) {
        return ObjectConversion::not_centred;
    }
    if (find_bad_face(*entry)) {
        return ObjectConversion::bad_face;
    }
    // Without a size the normals are skipped and the object still counts as converted; a size of 0
    // is a size given.
    if (normal_size) {
        compute_normals(*entry, *normal_size);
    }
    return ObjectConversion::converted;
}

std::vector<ObjectEntry*> convert_every_object(ObjectDirectory& dir,
                                               const ConversionSettings& settings,
                                               std::optional<std::int16_t> normal_size) {
    std::vector<ObjectEntry*> converted;
    for (ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        // Conversion goes by name, so an entry that its own name does not find is passed over.
        // With two entries of one name, the one found would otherwise be converted twice and the
        // other listed unconverted.
        if (find_entry(dir, e->Name) == e &&
            convert_object(e->Name, dir, settings, normal_size) == ObjectConversion::converted) {
            converted.push_back(e);
        }
    }
    return converted;
}

namespace {

// `pass` gets the open file and a callback to call for each header; what it returns becomes the
// finding.
template <typename Pass>
HeaderPass headers_of(const std::string& path, std::size_t read_limit, Pass pass) {
    HeaderPass result;
    TextFile file;
    file.read_limit = read_limit;
    reopen_text_file(file, path);
    CloseOnUnwind guard{file};
    result.finding = pass(file, [&result](const FoundHeader& f) {
        // The name is copied into a string of its own, so the result does not depend on the file's
        // text after the close.
        result.headers.push_back(
            {std::string(f.name), f.line, f.offset, f.counts.vertices, f.counts.faces});
    });
    close_text_file(file);
    return result;
}

}  // namespace

HeaderPass plain_header_pass(const std::string& path, bool lenient) {
    return headers_of(path, kReadSize, [lenient](TextFile& file, const FoundHeaderFn& found) {
        return scan_headers(file, lenient, found);
    });
}

HeaderPass header_pass_cut_at(const std::string& path, bool lenient,
                              const std::vector<std::uint64_t>& cuts, std::size_t read_limit) {
    // Capturing by reference is enough, as headers_of runs the pass before it returns.
    return headers_of(path, read_limit, [&](TextFile& file, const FoundHeaderFn& found) {
        return scan_headers_cut_at(file, lenient, cuts, found);
    });
}

HeaderPass header_pass_in_chunks(const std::string& path, bool lenient, int threads,
                                 std::size_t read_limit) {
    return headers_of(path, read_limit, [&](TextFile& file, const FoundHeaderFn& found) {
        return scan_headers_in_chunks(file, lenient, threads, found);
    });
}

}  // namespace polyfold::support
