/*
 * Each path is read into a qmx::ReadResult, whose mesh and problem list feed both forms of the
 * report: print_text writes labelled lines and report_json builds one object. Both check
 * has_header before they use header fields, and arrays_read before they ask mesh_figures for
 * geometry, so a damaged file still gets as much of a report as its bytes support. Reports go to
 * standard output and problems to standard error. run_info fixes the order of the two streams for
 * each file and keeps the exit status across all of them.
 */
#include "qmxtool/info.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "qmx/reader.h"
#include "qmxtool/mesh_figures.h"

namespace polyfold::qmxtool {

namespace {

using Json = nlohmann::ordered_json;

// Faces with an index outside the vertices are listed up to this many in
// the text; the JSON object holds them all.
constexpr std::size_t kFaceLinesShown = 10;

// These strings are the values of "kind" in the JSON output, so programs that read it depend on
// them. wrong_mark appears as "wrong_constant" because the reports call the header's mark
// "constant" throughout. The return after the switch covers a value that is none of the
// enumerators.
const char* kind_name(qmx::ProblemKind kind) {
    switch (kind) {
        case qmx::ProblemKind::unreadable:
            return "unreadable";
        case qmx::ProblemKind::too_long:
            return "too_long";
        case qmx::ProblemKind::short_file:
            return "short_file";
        case qmx::ProblemKind::size_mismatch:
            return "size_mismatch";
        case qmx::ProblemKind::wrong_mark:
            return "wrong_constant";
        case qmx::ProblemKind::face_index:
            return "face_index";
    }
    return "unknown";
}

// The separator goes between bytes only: " " gives "42 6F 78" for the text report and "" gives
// "426F78" for JSON.
std::string name_hex(const qmx::Header& h, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < h.name.size(); ++i) {
        char byte[4];
        // Without the cast, a byte such as E9 would be negative where char is signed, print as
        // FFFFFFE9 and be cut to "FFF" by the four-byte buffer.
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(h.name[i]));
        out += (i == 0 ? "" : separator);
        out += byte;
    }
    return out;
}

// The name in quotes, then its bytes: "Box01" (42 6F 78 30 31). Appended
// piece by piece: GCC 12 at -O3 takes "\"" + std::string for an overlapping
// copy (-Wrestrict), a false report.
std::string name_text(const qmx::Header& h) {
    // The name is not trimmed here, so the blanks inside the quotes match the 20 bytes in the hex
    // list one for one.
    std::string out = "\"";
    out += stored_name_utf8(h, false);
    out += "\" (";
    out += name_hex(h, " ");
    out += ')';
    return out;
}

std::string triple_text(double x, double y, double z) {
    return decimal(x) + ", " + decimal(y) + ", " + decimal(z);
}

// "24 + 24 x (V + F)" for the header's counts.
std::string layout_text(const qmx::Header& h) {
    // size_text prints this next to the result of qmx::file_size as an equation, so the two must
    // keep the same formula. For 8 vertices and 12 faces the text is "24 + 24 x (8 + 12)", which
    // is 504.
    return "24 + 24 x (" + std::to_string(h.vertex_count) + " + " + std::to_string(h.face_count) +
           ")";
}

// The cases run from least to most known about the file. A too_long problem, wherever it stands in
// the list, gives only the limit and leaves m.size out. A missing header must return before the
// counts are used, and only then is the size compared with what those counts give.
std::string size_text(const qmx::ReadResult& r) {
    const qmx::Mesh& m = r.mesh;
    for (const qmx::Problem& p : r.problems) {
        if (p.kind == qmx::ProblemKind::too_long) {
            return "more than " + std::to_string(qmx::kLargestFile) + " bytes";
        }
    }
    const std::string bytes = std::to_string(m.size) + (m.size == 1 ? " byte" : " bytes");
    if (!m.has_header) {
        return bytes + "; shorter than the " + std::to_string(qmx::kHeaderSize) + "-byte header";
    }
    if (arrays_read(m)) {
        return bytes + " = " + layout_text(m.header) + ", as the header's counts give";
    }
    return bytes + "; the header's counts give " +
           std::to_string(qmx::file_size(m.header.vertex_count, m.header.face_count)) + " = " +
           layout_text(m.header);
}

// The empty array has to be handled first: any_normal() is false for it as well, and it would
// otherwise read "all 0 are (0, 0, 0)". With 12 normals, one of them zero and the others 256 long,
// the result is "length min 0, max 256, mean 234.67; 1 of 12 is (0, 0, 0)".
std::string lengths_text(const LengthRange& r) {
    if (r.count == 0) {
        return "none";
    }
    if (!r.any_normal()) {
        return "no normals (all " + std::to_string(r.count) + " are (0, 0, 0))";
    }
    return "length min " + decimal(r.min) + ", max " + decimal(r.max) + ", mean " +
           decimal(r.mean) + "; " + std::to_string(r.zero) + " of " + std::to_string(r.count) +
           (r.zero == 1 ? " is" : " are") + " (0, 0, 0)";
}

// The longest label, "degenerate faces", has 16 characters, so a width of 17 leaves one blank
// before the value; a longer label needs a wider column. This writes through printf while run_info
// writes through std::cout, and their order holds only as long as the two stay synchronized.
void print_line(const char* label, const std::string& value) {
    std::printf("%-17s%s\n", label, value.c_str());
}

// A file that could not be read has no report: its problem line says it all.
bool unreadable(const qmx::ReadResult& r) {
    return !r.problems.empty() && r.problems.front().kind == qmx::ProblemKind::unreadable;
}

void print_text(const std::string& path, const qmx::ReadResult& r) {
    const qmx::Mesh& m = r.mesh;
    print_line("file", visible_text(path));
    if (m.has_header) {
        const qmx::Header& h = m.header;
        print_line("name length", std::to_string(h.name_length));
        print_line("name", name_text(h));
        print_line("constant", std::to_string(h.mark));
        print_line("vertices", std::to_string(h.vertex_count) + " declared");
        print_line("faces", std::to_string(h.face_count) + " declared");
        print_line("eye_distance", std::to_string(h.eye_distance));
        print_line("z_offset", std::to_string(h.z_offset));
    }
    print_line("size", size_text(r));
    // From here on the figures describe the arrays themselves. When the size does not fit the
    // counts, the report ends with the size line, which shows the mismatch.
    if (!arrays_read(m)) {
        return;
    }
    const MeshFigures f = mesh_figures(m);
    if (f.has_positions) {
        print_line("bounding box", "x " + std::to_string(f.low.x) + ".." +
                                       std::to_string(f.high.x) + ", y " + std::to_string(f.low.y) +
                                       ".." + std::to_string(f.high.y) + ", z " +
                                       std::to_string(f.low.z) + ".." + std::to_string(f.high.z));
        print_line("mean position", triple_text(f.mean[0], f.mean[1], f.mean[2]));
    } else {
        print_line("bounding box", "none (no vertices)");
    }
    print_line("face indices",
               f.has_faces ? std::to_string(f.lowest_index) + ".." + std::to_string(f.highest_index)
                           : "none (no faces)");
    print_line("degenerate faces", std::to_string(f.degenerate_faces));
    print_line("unused vertices", std::to_string(f.unused_vertices));
    print_line("face normals", lengths_text(f.face_normals));
    print_line("vertex normals", lengths_text(f.vertex_normals));
}

// The wrong constant means that the file is something else altogether:
// that comes first, before the report, in words that say so.
void print_not_a_mesh_file(const std::string& path, const qmx::ReadResult& r) {
    for (const qmx::Problem& p : r.problems) {
        if (p.kind == qmx::ProblemKind::wrong_mark) {
            std::cerr << problem_line(path, p.message) << std::endl;
        }
    }
}

// The other problems, behind the report.
void print_problems(const std::string& path, const qmx::ReadResult& r) {
    std::size_t face_lines = 0;
    std::size_t faces_left = 0;
    for (const qmx::Problem& p : r.problems) {
        if (p.kind == qmx::ProblemKind::wrong_mark) {
            continue;
        }
        // Only face_index problems count towards the limit, so other kinds later in the list still
        // get their lines. With 14 bad faces, ten are listed and the line after the loop says "4
        // more faces have".
        if (p.kind == qmx::ProblemKind::face_index && face_lines == kFaceLinesShown) {
            ++faces_left;
            continue;
        }
        face_lines += p.kind == qmx::ProblemKind::face_index ? 1 : 0;
        std::cerr << problem_line(path, p.message) << '\n';
    }
    if (faces_left > 0) {
        std::cerr << problem_line(path, std::to_string(faces_left) + " more " +
                                            (faces_left == 1 ? "face has" : "faces have") +
                                            " an index outside the vertices")
                  << '\n';
    }
}

Json triple_json(const qmx::Triple& t) {
    return Json::array({t.x, t.y, t.z});
}

Json lengths_json(const LengthRange& r) {
    Json j;
    j["count"] = r.count;
    j["zero"] = r.zero;
    if (r.any_normal()) {
        // The library turns a braced list into an object when every element is a pair that starts
        // with a string. "lengths" is therefore an object here and a plain string in the other
        // branch, which an empty array takes too; readers of the JSON must expect both types.
        j["lengths"] = {{"min", r.min}, {"max", r.max}, {"mean", r.mean}};
    } else {
        j["lengths"] = "no normals";
    }
    return j;
}

// "kind" and "message" are present for every problem, and the switch adds the fields that belong
// to the kind. A kind with nothing to add still has its own case.
Json problem_json(const qmx::Problem& p) {
    Json j;
    j["kind"] = kind_name(p.kind);
    j["message"] = p.message;
    switch (p.kind) {
        case qmx::ProblemKind::short_file:
            j["size"] = p.size;
            break;
        case qmx::ProblemKind::size_mismatch:
            j["size"] = p.size;
            j["expected_size"] = p.expected_size;
            // The key stays in the object with null when the reader found no implied total, so it
            // can be told from a total of 0.
            j["implied_vertices_and_faces"] =
                p.has_implied_total ? Json(p.implied_total) : Json(nullptr);
            break;
        case qmx::ProblemKind::wrong_mark:
            j["constant"] = p.mark;
            break;
        case qmx::ProblemKind::face_index:
            j["face"] = p.face;
            j["indices"] = triple_json(p.indices);
            break;
        case qmx::ProblemKind::unreadable:
        case qmx::ProblemKind::too_long:
            break;
    }
    return j;
}

// Json is an ordered type, so the order of the assignments is the order of the keys in the output.
// "size", "header" and "geometry" are always present and become null when the file does not supply
// them, while "layout_size" appears only together with a header.
Json report_json(const std::string& path, const qmx::ReadResult& r) {
    const qmx::Mesh& m = r.mesh;
    Json j;
    // The path as given, in UTF-8 where it is, its other bytes as glyphs.
    j["file"] = visible_text(path);
    j["consistent"] = r.consistent();
    const bool readable =
        r.problems.empty() || r.problems.front().kind != qmx::ProblemKind::unreadable;
    // Null marks a file that could not be read; a number here would look like a real size, such as
    // that of an empty file.
    j["size"] = readable ? Json(m.size) : Json(nullptr);
    if (m.has_header) {
        const qmx::Header& h = m.header;
        j["header"] = {{"name_length", h.name_length},   {"name", stored_name_utf8(h, false)},
                       {"name_hex", name_hex(h, "")},    {"constant", h.mark},
                       {"vertex_count", h.vertex_count}, {"face_count", h.face_count},
                       {"eye_distance", h.eye_distance}, {"z_offset", h.z_offset}};
        // This is the size the header's counts call for, to be compared with "size", the actual
        // one. Geometry is filled in only when they are equal.
        j["layout_size"] = qmx::file_size(h.vertex_count, h.face_count);
    } else {
        j["header"] = nullptr;
    }
    if (arrays_read(m)) {
        const MeshFigures f = mesh_figures(m);
        Json g;
        if (f.has_positions) {
            g["bounding_box"] = {{"min", triple_json(f.low)}, {"max", triple_json(f.high)}};
            g["mean"] = Json::array({f.mean[0], f.mean[1], f.mean[2]});
        } else {
            g["bounding_box"] = nullptr;
            g["mean"] = nullptr;
        }
        g["face_index_range"] =
            f.has_faces ? Json::array({f.lowest_index, f.highest_index}) : Json(nullptr);
        g["degenerate_faces"] = f.degenerate_faces;
        g["unused_vertices"] = f.unused_vertices;
        g["face_normals"] = lengths_json(f.face_normals);
        g["vertex_normals"] = lengths_json(f.vertex_normals);
        j["geometry"] = g;
    } else {
        j["geometry"] = nullptr;
    }
    Json problems = Json::array();
    for (const qmx::Problem& p : r.problems) {
        problems.push_back(problem_json(p));
    }
    j["problems"] = problems;
    return j;
}

}  // namespace

int run_info(const std::vector<std::string>& paths, bool json) {
    bool consistent = true;
    int blocks = 0;  // of text printed so far
    for (const std::string& path : paths) {
        const qmx::ReadResult r = qmx::read_qmx_file(path);
        // This has to run before the report is printed. print_problems skips the same kind, so the
        // line appears once on standard error.
        print_not_a_mesh_file(path, r);
        if (json) {
            // Names and paths hold bytes of any value; the text is valid UTF-8
            // by construction, and anything else is replaced rather than
            // thrown. Several files give one object per line.
            std::cout << report_json(path, r).dump(paths.size() == 1 ? 2 : -1, ' ', false,
                                                   Json::error_handler_t::replace)
                      << '\n';
        } else if (!unreadable(r)) {
            // Only printed blocks are counted, not files: if the first of three files is
            // unreadable, the second one's block still starts without an empty line above it.
            if (blocks > 0) {
                std::cout << '\n';  // an empty line between the files' blocks
            }
            print_text(path, r);
            ++blocks;
        }
        // The report is pushed out before print_problems writes to standard error, so the problem
        // lines follow it when both streams go to the same terminal.
        std::cout.flush();
        print_problems(path, r);
        // One inconsistent file settles the exit status but does not end the loop; the files after
        // it are still reported.
        consistent = consistent && r.consistent();
    }
    return consistent ? 0 : 1;
}

}  // namespace polyfold::qmxtool
