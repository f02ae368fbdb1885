/*
 * Imports a scene file by reading it in a child process, joining the parts of each object into one
 * mesh and writing the chosen meshes as .qmx files. run_import drops objects without triangles
 * first, so the numbers of --list, --index and the error texts all refer to the same filtered
 * list. Each output goes through write_one, which simplifies if needed, converts to integers,
 * centres, computes normals, checks face areas and writes, in that order. A Counts object gathers
 * the figures of the successful writes for the closing summary line.
 */
#include "qmxtool/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/cp437.h"
#include "base/escaped_name.h"
#include "base/settings.h"
#include "mesh/face_areas.h"
#include "mesh/geometry.h"
#include "mesh/mesh_store.h"
#include "output/mesh_file.h"
#include "output/output_names.h"
#include "qmxtool/import_mesh.h"
#include "qmxtool/import_names.h"
#include "qmxtool/import_reader.h"
#include "qmxtool/mesh_figures.h"

namespace polyfold::qmxtool {

namespace {

// One row of --list: an object of the scene that has triangles.
struct SceneObject {
    // Points into the scene held by run_import's `reading` and owns nothing, so that scene must
    // outlive the list. It is kept so that --merge can join the original parts again.
    const ImportObject* source = nullptr;
    std::string name;  // empty when neither the node nor its mesh has one
    JoinedMesh mesh;
};

// assimp names some nodes of its own, "<OFFRoot>" or "<STL_BINARY>".
bool is_own_name(const std::string& name) {
    // Only a name with both brackets is refused: "<part" or "part>" still counts as the object's
    // own. An empty name does not.
    return !name.empty() && !(name.front() == '<' && name.back() == '>');
}

// The node's name, which tells apart the nodes that share a mesh; the
// mesh's name when the node has none of its own and one mesh.
std::string object_name(const ImportObject& object) {
    if (is_own_name(object.node_name)) {
        return object.node_name;
    }
    // With several parts no single mesh name stands for the whole object, so it stays unnamed and
    // run_import falls back to the input's base name.
    if (object.parts.size() == 1 && is_own_name(object.parts[0].mesh_name)) {
        return object.parts[0].mesh_name;
    }
    return "";
}

// Compares the last four characters without regard to case, so "SCENE.ASC" matches. The size test
// keeps the subtraction below from wrapping for shorter paths.
bool ends_with_asc(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".asc";
}

// One line, whatever assimp put into its message.
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    // A final line break has become a space by now, so "bad file\r\n" ends up as "bad file".
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Why the input cannot be read at all, or an empty text.
std::string input_problem(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat st {};
    // A directory can be opened read-only without an error, so the type has to be tested too.
    // fstat asks about the descriptor just opened rather than looking the path up a second time.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular ? "" : "is not a regular file";
}

// Returns the exit status so that a caller can report and leave in one statement; chosen_objects
// ignores it and signals failure with an empty vector.
int fail(const std::string& path, const std::string& message) {
    std::cerr << problem_line(path, message) << '\n';
    return 1;
}

// The positions of the converter's integers at multiplier `multiply`, as
// the mesh file would get them; nothing when one is beyond 32 bits.
std::optional<std::vector<Vec3>> positions_at(const JoinedMesh& mesh, std::int32_t multiply,
                                              std::int16_t scale) {
    // Starts from the floats again for each multiplier, because the integers in write_one have
    // already lost their fractions. One coordinate that fails discards the whole attempt.
    std::vector<Vec3> out;
    out.reserve(mesh.positions.size());
    for (const Position& p : mesh.positions) {
        Vec3 v;
        // The pointers let one loop fill x, y and z from the array elements 0, 1 and 2.
        std::int32_t* coordinate[3] = {&v.x, &v.y, &v.z};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::optional<std::int32_t> c = qmx_coordinate(p[k], multiply, scale);
            if (!c) {
                return std::nullopt;
            }
            *coordinate[k] = *c;
        }
        out.push_back(v);
    }
    return out;
}

// Shared by all write_one calls of a run. A mesh is added only after its file has been written, so
// failed objects of --all don't appear in the totals.
struct Counts {
    std::uint64_t vertices_read = 0;
    std::uint64_t faces_read = 0;
    std::uint64_t vertices_written = 0;
    std::uint64_t faces_written = 0;
    std::int64_t degenerate = 0;
};

// One mesh into one .qmx file; the exit status.
int write_one(const ImportOptions& options, JoinedMesh mesh, const std::string& name,
              const std::string& output, Counts& counts) {
    const ConversionSettings& numbers = options.settings;
    const std::string shown = visible_text(name);
    // Both sizes are taken now because simplify_to_fit changes the mesh in place; the message and
    // the "read" totals need the earlier figures.
    const std::uint64_t faces_before = mesh.faces.size();
    const std::uint64_t vertices_before = mesh.positions.size();
    // The limits are inclusive: 65535 vertices pass and 65536 don't. The face limit follows
    // --max-faces, while the vertex limit is fixed.
    if (faces_before > static_cast<std::uint64_t>(options.max_faces) ||
        vertices_before > static_cast<std::uint64_t>(kQmxMostElements)) {
        const std::string counts_text =
            std::to_string(faces_before) + " faces and " + std::to_string(vertices_before) +
            " vertices; a .qmx file takes at most " + std::to_string(options.max_faces) +
            " faces (--max-faces) and " + std::to_string(kQmxMostElements) + " vertices";
        if (!options.simplify) {
            return fail(options.input, "object " + shown + " has " + counts_text +
                                           ", and --no-simplify keeps it as it is");
        }
        const Simplification s = simplify_to_fit(mesh, options.max_faces, kQmxMostElements);
        if (!s.done) {
            return fail(options.input, "object " + shown + " has " + counts_text +
                                           ", and cannot be simplified to fit");
        }
        char error[32];
        std::snprintf(error, sizeof error, "%.6g", static_cast<double>(s.error));
        std::cout << shown << ": simplified from " << faces_before << " faces and "
                  << vertices_before << " vertices to " << mesh.faces.size() << " and "
                  << mesh.positions.size() << "; meshoptimizer's error " << error
                  << " of the mesh's size" << (s.sloppy ? " (sloppy simplifier)" : "") << '\n';
    }

    // The converter's integers, as the mesh file gets them (before centring).
    std::vector<Vec3> positions;
    // These stay uncentred to the end of the function: center_mesh works on the entry, and the
    // area check below reads this vector.
    positions.reserve(mesh.positions.size());
    for (const Position& p : mesh.positions) {
        Vec3 t;
        std::int32_t* out[3] = {&t.x, &t.y, &t.z};
        for (int k = 0; k < 3; ++k) {
            const std::optional<std::int32_t> v =
                qmx_coordinate(p[static_cast<std::size_t>(k)], numbers.multiply, numbers.scale);
            // Failing here comes before the directory is filled, so there is nothing to release on
            // this path.
            if (!v) {
                return fail(options.input,
                            "object " + shown + ": the coordinate " +
                                decimal_text(p[static_cast<std::size_t>(k)]) +
                                (numbers.multiply > 1 ? " times " + std::to_string(numbers.multiply)
                                                      : std::string()) +
                                " does not fit in 32 bits");
            }
            *out[k] = *v;
        }
        positions.push_back(t);
    }

    // The options are const and shared by all the objects of --all, so each file gets its own copy
    // with its own output path.
    ConversionSettings settings = numbers;
    settings.input_path = options.input;
    settings.output_path = output;

    ObjectDirectory dir;
    // The entry starts with counts of 0 and is a reference tied to `dir`, so it must not be used
    // after release_all. The vertices go in first, then the faces that index them, and the
    // declared counts are set once both are complete.
    ObjectEntry& entry = append_entry(dir, name, 0, 0);
    for (const Vec3& p : positions) {
        append_vertex(dir, entry, p.x, p.y, p.z);
    }
    for (const Triangle& t : mesh.faces) {
        append_face(dir, entry, static_cast<std::int32_t>(t[0]), static_cast<std::int32_t>(t[1]),
                    static_cast<std::int32_t>(t[2]));
    }
    set_declared_counts(entry, static_cast<std::int32_t>(positions.size()),
                        static_cast<std::int32_t>(mesh.faces.size()));
    // With --no-centre the first operand is false and center_mesh isn't called at all, so the
    // entry keeps the coordinates as converted.
    if (!numbers.no_centre && center_mesh(entry) == CenterResult::too_large) {
        release_all(dir);
        return fail(options.input,
                    "object " + shown + " spans too far to centre in 32 bits; try --scale");
    }
    if (options.normals) {
        compute_normals(entry, numbers.normal_size);
    }
    // After the normals, as the converter does: the faces without area at
    // whole units, and when they are more than a tenth, the warning with the
    // --multiply that keeps them, from the same exact products of the
    // floats' decimal text.
    std::vector<FaceCorners> corners;
    corners.reserve(mesh.faces.size());
    for (const Triangle& t : mesh.faces) {
        corners.push_back({static_cast<std::int32_t>(t[0]), static_cast<std::int32_t>(t[1]),
                           static_cast<std::int32_t>(t[2])});
    }
    // Counted for the summary line even when check_face_areas finds nothing to warn about.
    const std::int64_t degenerate = count_faces_without_area(positions, corners);
    // The lambda converts the float mesh at whatever multiplier the check tries and gives nothing
    // when a coordinate doesn't fit. A finding only prints a warning on standard output; the file
    // is still written and the status stays 0.
    if (const auto finding = check_face_areas(
            positions, corners, numbers.multiply,
            [&](std::int32_t m) { return positions_at(mesh, m, numbers.scale); })) {
        std::cout << face_area_warning(shown, *finding) << '\n';
    }

    const WriteResult written = write_mesh_file(settings, name, entry);
    // Released before the result is looked at, so that both the refusal and the success leave
    // nothing behind.
    release_all(dir);
    if (written == WriteResult::would_replace_input) {
        return fail(output, "is the input file itself; it is left as it is");
    }
    // Vertices read are those before equal positions were joined: a cube stored as 12 separate
    // triangles counts 36 read and 8 written. Faces read are those before any simplification.
    counts.vertices_read += mesh.source_vertices;
    counts.faces_read += faces_before;
    counts.vertices_written += positions.size();
    counts.faces_written += mesh.faces.size();
    counts.degenerate += degenerate;
    return 0;
}

std::string object_names_text(const std::vector<SceneObject>& objects) {
    std::string text;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Numbered from 1 so that a number can be passed to --index as it stands, for example "1
        // wheel, 2 (no name)".
        text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " +
                visible_text(objects[i].name.empty() ? "(no name)" : objects[i].name);
    }
    return text;
}

// The objects that --object, --index or a scene of one object choose; an
// error line and nothing when the choice fails.
std::vector<std::size_t> chosen_objects(const ImportOptions& options,
                                        const std::vector<SceneObject>& objects) {
    // Holds positions in `objects`, counted from 0. The options are tried in a fixed order: --all
    // or --merge wins over --object, which wins over --index.
    std::vector<std::size_t> chosen;
    if (options.all || options.merge) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            chosen.push_back(i);
        }
    } else if (options.object) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Names needn't be unique; the first match is taken, and a later object of the same
            // name can be reached with --index.
            if (objects[i].name == *options.object) {
                chosen.push_back(i);
                break;
            }
        }
        if (chosen.empty()) {
            fail(options.input, "holds no object named " + visible_text(*options.object) +
                                    "; its objects: " + object_names_text(objects));
        }
    } else if (options.index > 0) {
        // Checked before the subtraction below: with 3 objects, --index 3 gives position 2 and
        // --index 4 is refused.
        if (static_cast<std::size_t>(options.index) > objects.size()) {
            fail(options.input, "holds " + std::to_string(objects.size()) + " objects; --index " +
                                    std::to_string(options.index) + " names none");
        } else {
            chosen.push_back(static_cast<std::size_t>(options.index) - 1);
        }
    } else if (objects.size() == 1) {
        chosen.push_back(0);
    } else {
        fail(options.input, "holds " + std::to_string(objects.size()) +
                                " objects; choose one with --object NAME or --index N, or "
                                "import them with --all or --merge: " +
                                object_names_text(objects));
    }
    return chosen;
}

}  // namespace

int run_import(const ImportOptions& options) {
    const std::string& input = options.input;
    // Decided from the name alone, before the file is opened.
    if (ends_with_asc(input)) {
        return fail(input,
                    "is a 3D Studio ASCII scene; polyfold converts those (polyfold " + input + ")");
    }
    // Tested before the child is started, so that a missing file or a folder gets its own message
    // and not the reader's.
    if (const std::string problem = input_problem(input); !problem.empty()) {
        return fail(input, problem);
    }
    const SceneReading reading = read_scene_in_child(
        input, ReaderLimits{options.cpu_seconds, options.memory_mib, options.verbose});
    if (!reading.scene) {
        return fail(input, one_line(reading.problem));
    }

    std::vector<SceneObject> objects;
    std::uint64_t other_faces = 0;
    for (const ImportObject& source : reading.scene->objects) {
        // Joined here for every object, since the list, the choice and the emptiness test need the
        // final face count. Under --merge the parts are joined again across objects.
        SceneObject object{&source, object_name(source), join_objects({&source})};
        // Added before the test below so that dropped objects count too; the sum is used only when
        // no object is left, to tell a scene of points and lines from an empty one.
        other_faces += object.mesh.other_faces;
        if (!object.mesh.faces.empty()) {
            objects.push_back(std::move(object));
        }
    }
    if (objects.empty()) {
        return fail(input, other_faces > 0 ? "holds only points and lines (" +
                                                 std::to_string(other_faces) + "), no triangle mesh"
                                           : "holds no triangle mesh");
    }

    if (options.list) {
        for (const SceneObject& o : objects) {
            // Four columns separated by tabs: name, vertices, triangles and path. The vertices are
            // the distinct positions after joining, so the number can be lower than in the source
            // file.
            std::cout << escaped_name(o.name) << '\t' << o.mesh.positions.size() << '\t'
                      << o.mesh.faces.size() << '\t' << escaped_name(o.source->path) << '\n';
        }
        return 0;
    }

    const std::vector<std::size_t> chosen = chosen_objects(options, objects);
    // chosen_objects has already printed the reason.
    if (chosen.empty()) {
        return 1;
    }
    const std::string fallback = file_base_name(input);
    Counts counts;
    std::size_t failed = 0;
    std::string written_to;
    if (options.all) {
        std::vector<std::string> names;
        for (const std::size_t i : chosen) {
            // One name for each chosen object, in the same order, so that `k` below indexes
            // chosen, names and bases alike. Several unnamed objects get the same fallback here.
            names.push_back(objects[i].name.empty() ? fallback : objects[i].name);
        }
        // polyfold's names for --all: IN-NAME beside IN or in the folder of
        // -o, numbered where they collide and cut to the folder's limit.
        const std::vector<std::string> bases =
            all_output_bases(names, without_extension(input), options.output);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            // A failed object is counted and the loop goes on, so one bad mesh doesn't keep the
            // others from being written. Moving the mesh out is fine because each position occurs
            // once in `chosen`.
            if (write_one(options, std::move(objects[chosen[k]].mesh), names[k], bases[k] + ".qmx",
                          counts) != 0) {
                ++failed;
            }
        }
        written_to = counted(chosen.size() - failed, "file", "files");
    } else {
        JoinedMesh mesh;
        std::string name;
        // With --merge and a single object left there is nothing to merge, so that object goes the
        // ordinary way and keeps its own name.
        if (options.merge && chosen.size() > 1) {
            std::vector<const ImportObject*> sources;
            for (const std::size_t i : chosen) {
                sources.push_back(objects[i].source);
            }
            // Joins from the sources and not from the meshes already made, so that equal positions
            // in different objects become one vertex too and source_vertices covers all of them.
            mesh = join_objects(sources);
            name = fallback;
        } else {
            mesh = std::move(objects[chosen[0]].mesh);
            name = objects[chosen[0]].name.empty() ? fallback : objects[chosen[0]].name;
        }
        // Replaces the object's name, the merged name and the fallback alike. The --all branch
        // doesn't use it.
        if (options.name) {
            name = *options.name;
        }
        const std::string output =
            options.output ? output_path_from_option(*options.output, import_default_path(input))
                           : import_default_path(input);
        if (write_one(options, std::move(mesh), name, output, counts) != 0) {
            return 1;
        }
        written_to = visible_text(output);
    }

    // A failure outside --all has already returned, so `failed` can differ from 0 only when --all
    // was given.
    const std::size_t imported = chosen.size() - failed;
    std::string objects_text = "1 object";
    if (options.all) {
        // With three chosen and one failed this reads "2 of 3 objects imported", and the totals
        // after it cover those two.
        objects_text = std::to_string(imported) + " of " +
                       counted(chosen.size(), "object", "objects") + " imported";
    } else if (chosen.size() > 1) {
        objects_text = std::to_string(chosen.size()) + " objects merged";
    }
    std::cout << objects_text << ": " << counted(counts.vertices_read, "vertex", "vertices")
              << " and " << counted(counts.faces_read, "face", "faces") << " read, "
              << counted(counts.vertices_written, "vertex", "vertices") << " and "
              << counted(counts.faces_written, "face", "faces") << " written to " << written_to
              << "; "
              << counted(static_cast<std::uint64_t>(counts.degenerate), "degenerate face",
                         "degenerate faces")
              << '\n';
    // One failed object is enough for status 1, even though the other files have been written.
    return failed == 0 ? 0 : 1;
}

}  // namespace polyfold::qmxtool
