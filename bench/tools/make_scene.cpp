// Writes a synthetic 3D Studio ASCII scene for the benchmarks: Tri-mesh
// objects with vertex, face, material and smoothing lines, lights and cameras
// between them, CR LF line ends. The same seed and options give the same
// bytes. Optionally the last mesh is also written as a Wavefront OBJ file, so
// that other tools can be timed on exactly the same geometry.
//
// A standalone program (the benchmark runner compiles it itself):
//   g++ -O2 -std=c++20 -o make_scene bench/tools/make_scene.cpp
//   make_scene --preset XL --seed 1 --out xl.asc
//   make_scene --preset L --out l.asc --obj l.obj
//   make_scene --objects 3 --vertices 100 --faces 150 --out small.asc
//   make_scene --objects 20000 --names ab --out ab.asc   (meshes A, B, A, B, ...)
// Options after --preset change what it set.
// On success it prints a summary, one "key=value" per line: the file, its
// bytes and lines, the number of meshes, and the last mesh's name and counts.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast, and the same sequence everywhere.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    // -1 <= result < 1
    double unit() { return static_cast<double>(next() >> 11) / 4503599627370496.0 - 1.0; }
};

// Buffered output that counts bytes and lines; every failure ends the program.
struct Output {
    std::FILE* file = nullptr;
    const char* path = "";
    std::vector<char> buffer;
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_scene: %s\n", message.c_str());
    std::exit(2);
}

void open_output(Output& out, const char* path) {
    out.path = path;
    out.file = std::fopen(path, "wb");
    if (out.file == nullptr) {
        fail(std::string("cannot create ") + path + ": " + std::strerror(errno));
    }
    out.buffer.reserve(1 << 20);
}

void drain(Output& out) {
    if (!out.buffer.empty() &&
        std::fwrite(out.buffer.data(), 1, out.buffer.size(), out.file) != out.buffer.size()) {
        fail(std::string("cannot write ") + out.path + ": " + std::strerror(errno));
    }
    out.bytes += out.buffer.size();
    out.buffer.clear();
}

void close_output(Output& out) {
    drain(out);
    if (std::fclose(out.file) != 0) {
        fail(std::string("cannot close ") + out.path + ": " + std::strerror(errno));
    }
    out.file = nullptr;
}

void put(Output& out, std::string_view text) {
    out.buffer.insert(out.buffer.end(), text.begin(), text.end());
}

void put_uint(Output& out, std::uint64_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out.buffer.push_back(digits[--n]);
    }
}

// A coordinate as 3D Studio writes it: six decimals, "-" for negatives.
void put_fixed6(Output& out, double value) {
    const long long micro = std::llround(value * 1e6);
    const std::uint64_t magnitude =
        micro < 0 ? static_cast<std::uint64_t>(-micro) : static_cast<std::uint64_t>(micro);
    if (micro < 0) {
        out.buffer.push_back('-');
    }
    put_uint(out, magnitude / 1000000);
    out.buffer.push_back('.');
    std::uint64_t fraction = magnitude % 1000000;
    char digits[6];
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.buffer.insert(out.buffer.end(), digits, digits + 6);
}

// A scene line ends with CR LF; an OBJ line with LF.
void end_line(Output& out, bool crlf = true) {
    if (crlf) {
        out.buffer.push_back('\r');
    }
    out.buffer.push_back('\n');
    ++out.lines;
    if (out.buffer.size() >= (1u << 20) - 512) {
        drain(out);
    }
}

struct Options {
    std::uint64_t seed = 1;
    int objects = 1;
    int vertices = 8;
    int faces = 12;
    int material_percent = 100;  // share of meshes whose faces carry a Material line
    int lights_every = 20;       // a light or a camera before every n-th mesh; 0: none
    bool names_ab = false;       // the meshes are named A, B, A, B, ... instead of Box01, ...
    const char* out_path = nullptr;
    const char* obj_path = nullptr;
};

struct Point {
    double x, y, z;
};

constexpr std::string_view kMeshWords[] = {"Box",    "Sphere", "Cylinder", "Torus",
                                           "Object", "Tube",   "Cone",     "GeoSphere"};
constexpr std::string_view kMaterials[] = {"WHITE MATTE",   "RED PLASTIC", "BLUE GLASS",
                                           "CHROME GIFMAP", "WOOD-ASH",    "r205g205b205a0"};

// Vertex k of a mesh of n vertices: a point on a torus wound as a helix,
// `ring` vertices per turn of the small circle, so that k, k + 1, k + ring and
// k + ring + 1 are neighbours (modulo n) and form a quad.
Point torus_point(int k, int n, int ring, double major, double minor, const Point& centre,
                  Random& rnd) {
    constexpr double kTau = 6.283185307179586;
    const double theta = kTau * (k % ring) / ring;
    const double phi = kTau * k / n;
    const double jitter = minor * 0.01;
    return {centre.x + (major + minor * std::cos(theta)) * std::cos(phi) + jitter * rnd.unit(),
            centre.y + (major + minor * std::cos(theta)) * std::sin(phi) + jitter * rnd.unit(),
            centre.z + minor * std::sin(theta) + jitter * rnd.unit()};
}

// Face t of f faces over the n quads of torus_point: two triangles per quad,
// the quads spread evenly over the mesh when there are fewer faces than 2n.
void face_corners(int t, int f, int n, int ring, int corners[3]) {
    const int pairs = (f + 1) / 2;
    const long long quad = pairs >= n ? (t / 2) % n : static_cast<long long>(t / 2) * n / pairs;
    const int v00 = static_cast<int>(quad % n);
    const int v01 = (v00 + 1) % n;
    const int v10 = (v00 + ring) % n;
    const int v11 = (v00 + ring + 1) % n;
    if (t % 2 == 0) {
        corners[0] = v00;
        corners[1] = v01;
        corners[2] = v11;
    } else {
        corners[0] = v00;
        corners[1] = v11;
        corners[2] = v10;
    }
}

void put_xyz(Output& out, const Point& p, std::string_view gap) {
    put(out, "X: ");
    put_fixed6(out, p.x);
    put(out, gap);
    put(out, "Y: ");
    put_fixed6(out, p.y);
    put(out, gap);
    put(out, "Z: ");
    put_fixed6(out, p.z);
}

// "Box07", "Light12": a word and a number of at least two digits.
std::string numbered(std::string_view word, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return std::string(word) + digits;
}

void write_header(Output& out, std::string_view name) {
    put(out, "Named object: \"");
    put(out, name);
    put(out, "\"");
    end_line(out);
}

void write_light(Output& out, int number, Random& rnd) {
    write_header(out, numbered("Light", number));
    put(out, "Direct light");
    end_line(out);
    put(out, "Position:  ");
    put_xyz(out, {rnd.unit() * 20000, rnd.unit() * 20000, rnd.unit() * 5000}, " ");
    end_line(out);
    put(out, "Light color: Red=1 Green=1 Blue=1");
    end_line(out);
    end_line(out);
}

void write_camera(Output& out, int number, Random& rnd) {
    write_header(out, numbered("Camera", number));
    put(out, "Camera (");
    put_fixed6(out, 20 + 30 * (rnd.unit() + 1));
    put(out, "mm)");
    end_line(out);
    put(out, "Position:  ");
    put_xyz(out, {rnd.unit() * 3000, rnd.unit() * 3000, rnd.unit() * 1000}, " ");
    end_line(out);
    put(out, "Target:  ");
    put_xyz(out, {rnd.unit() * 500, rnd.unit() * 500, rnd.unit() * 500}, " ");
    end_line(out);
    put(out, "Bank angle: 0 degrees");
    end_line(out);
    end_line(out);
}

// One Tri-mesh object; its geometry also goes to `obj` when that is open.
void write_mesh(Output& out, Output* obj, const std::string& name, const Options& opt,
                bool with_materials, Random& rnd) {
    const int n = opt.vertices;
    const int f = opt.faces;
    const int ring = std::max(3, static_cast<int>(std::lround(std::sqrt(std::max(n, 1)))));
    const double major = 50 + 450 * (rnd.unit() + 1) / 2;
    const double minor = major * (0.1 + 0.3 * (rnd.unit() + 1) / 2);
    const Point centre{rnd.unit() * 2000, rnd.unit() * 2000, rnd.unit() * 500};
    const std::string_view material = kMaterials[rnd.below(std::size(kMaterials))];
    const std::uint64_t smoothing_groups = 1 + rnd.below(3);

    write_header(out, name);
    put(out, "Tri-mesh, Vertices: ");
    put_uint(out, static_cast<std::uint64_t>(n));
    put(out, "     Faces: ");
    put_uint(out, static_cast<std::uint64_t>(f));
    end_line(out);
    if (obj != nullptr) {
        put(*obj, "# ");
        put(*obj, name);
        put(*obj, ": the last mesh of the scene");
        end_line(*obj, false);
        put(*obj, "o ");
        put(*obj, name);
        end_line(*obj, false);
    }

    put(out, "Vertex list:");
    end_line(out);
    for (int k = 0; k < n; ++k) {
        const Point p = torus_point(k, n, ring, major, minor, centre, rnd);
        put(out, "Vertex ");
        put_uint(out, static_cast<std::uint64_t>(k));
        put(out, ":  ");
        put_xyz(out, p, "     ");
        end_line(out);
        if (obj != nullptr) {
            put(*obj, "v ");
            put_fixed6(*obj, p.x);
            put(*obj, " ");
            put_fixed6(*obj, p.y);
            put(*obj, " ");
            put_fixed6(*obj, p.z);
            end_line(*obj, false);
        }
    }

    put(out, "Face list:");
    end_line(out);
    for (int t = 0; t < f; ++t) {
        int c[3];
        face_corners(t, f, n, ring, c);
        put(out, "Face ");
        put_uint(out, static_cast<std::uint64_t>(t));
        put(out, ":    A:");
        put_uint(out, static_cast<std::uint64_t>(c[0]));
        put(out, " B:");
        put_uint(out, static_cast<std::uint64_t>(c[1]));
        put(out, " C:");
        put_uint(out, static_cast<std::uint64_t>(c[2]));
        // The quad's diagonal is no visible edge.
        put(out, t % 2 == 0 ? " AB:1 BC:1 CA:0" : " AB:0 BC:1 CA:1");
        end_line(out);
        if (with_materials) {
            put(out, "Material:\"");
            put(out, material);
            put(out, "\"");
            end_line(out);
        }
        put(out, "Smoothing:  ");
        put_uint(out, 1 + static_cast<std::uint64_t>(t) % smoothing_groups);
        end_line(out);
        if (obj != nullptr) {
            put(*obj, "f ");
            put_uint(*obj, static_cast<std::uint64_t>(c[0]) + 1);
            put(*obj, " ");
            put_uint(*obj, static_cast<std::uint64_t>(c[1]) + 1);
            put(*obj, " ");
            put_uint(*obj, static_cast<std::uint64_t>(c[2]) + 1);
            end_line(*obj, false);
        }
    }
    end_line(out);
}

void apply_preset(Options& opt, std::string_view preset) {
    // S and L are single meshes as a modeller exports them, every face with
    // its material; XL and XL2 are large scenes where most meshes have none.
    struct Preset {
        std::string_view name;
        int objects, vertices, faces, material_percent;
    };
    constexpr Preset kPresets[] = {
        {"S", 1, 1000, 2000, 100},     {"L", 1, 65535, 65535, 100}, {"XL", 1000, 1500, 3000, 10},
        {"XL2", 2000, 1500, 3000, 10}, {"MANY", 100000, 8, 12, 10},
    };
    for (const Preset& p : kPresets) {
        if (p.name == preset) {
            opt.objects = p.objects;
            opt.vertices = p.vertices;
            opt.faces = p.faces;
            opt.material_percent = p.material_percent;
            return;
        }
    }
    fail("unknown preset " + std::string(preset) + " (S, L, XL, XL2, MANY)");
}

int parse_int(const char* text, const char* option, long long low, long long high) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
        fail(std::string("bad value for ") + option + ": " + text);
    }
    return static_cast<int>(value);
}

void usage() {
    std::fputs(
        "usage: make_scene --out FILE.asc [--preset S|L|XL|XL2|MANY] [--seed N]\n"
        "                  [--objects N] [--vertices N] [--faces N] [--materials PERCENT]\n"
        "                  [--lights-every N] [--names numbered|ab] [--obj FILE.obj]\n",
        stderr);
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            usage();
        }
        const char* value = argv[++i];
        if (arg == "--preset") {
            apply_preset(opt, value);
        } else if (arg == "--seed") {
            char* end = nullptr;
            errno = 0;
            opt.seed = std::strtoull(value, &end, 10);
            if (errno != 0 || end == value || *end != '\0' || *value == '-') {
                fail(std::string("bad value for --seed: ") + value);
            }
        } else if (arg == "--objects") {
            opt.objects = parse_int(value, "--objects", 1, 1000000);
        } else if (arg == "--vertices") {
            opt.vertices = parse_int(value, "--vertices", 1, 65535);
        } else if (arg == "--faces") {
            opt.faces = parse_int(value, "--faces", 0, 65535);
        } else if (arg == "--materials") {
            opt.material_percent = parse_int(value, "--materials", 0, 100);
        } else if (arg == "--lights-every") {
            opt.lights_every = parse_int(value, "--lights-every", 0, 1000000);
        } else if (arg == "--names") {
            const std::string_view names = value;
            if (names != "numbered" && names != "ab") {
                fail(std::string("bad value for --names: ") + value);
            }
            opt.names_ab = names == "ab";
        } else if (arg == "--out") {
            opt.out_path = value;
        } else if (arg == "--obj") {
            opt.obj_path = value;
        } else {
            usage();
        }
    }
    if (opt.out_path == nullptr) {
        usage();
    }
    return opt;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = parse_options(argc, argv);
    Random rnd{opt.seed};
    Output out;
    open_output(out, opt.out_path);
    Output obj;
    if (opt.obj_path != nullptr) {
        open_output(obj, opt.obj_path);
    }

    put(out, "Ambient light color: Red=0.3 Green=0.3 Blue=0.3");
    end_line(out);
    end_line(out);
    int lights = 0;
    int cameras = 0;
    std::string last_name;
    for (int i = 0; i < opt.objects; ++i) {
        if (opt.lights_every > 0 && i > 0 && i % opt.lights_every == 0) {
            if (rnd.below(2) == 0) {
                write_light(out, ++lights, rnd);
            } else {
                write_camera(out, ++cameras, rnd);
            }
        }
        const bool last = i + 1 == opt.objects;
        const bool with_materials = static_cast<int>(rnd.below(100)) < opt.material_percent;
        last_name = opt.names_ab ? std::string(i % 2 == 0 ? "A" : "B")
                                 : numbered(kMeshWords[i % std::size(kMeshWords)], i + 1);
        write_mesh(out, last && opt.obj_path != nullptr ? &obj : nullptr, last_name, opt,
                   with_materials, rnd);
    }
    // A camera behind the last mesh, so a scan does not end at the mesh.
    if (opt.lights_every > 0) {
        write_camera(out, ++cameras, rnd);
    }
    close_output(out);
    if (opt.obj_path != nullptr) {
        close_output(obj);
    }

    std::printf("file=%s\nbytes=%llu\nlines=%llu\nmeshes=%d\nlast=%s\nvertices=%d\nfaces=%d\n",
                opt.out_path, static_cast<unsigned long long>(out.bytes),
                static_cast<unsigned long long>(out.lines), opt.objects, last_name.c_str(),
                opt.vertices, opt.faces);
    if (opt.obj_path != nullptr) {
        std::printf("obj=%s\n", opt.obj_path);
    }
    return 0;
}
