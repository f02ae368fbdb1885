#include "driver/help.h"

#include "driver/error_lines.h"

namespace polyfold {

namespace {

constexpr unsigned char kSquare = 254;  // a small filled square

struct NumberLine {
    std::string_view name;
    std::string_view description;
};

constexpr NumberLine kNumbers[] = {
    {"normal_size", ": tell how big your normals are, default 256."},
    {"eye_distance", ": tell you how far object is from viewer's eye, default 256"},
    {"z_offset", ": connected with eye_distance, tell you how big object is, default 512"},
    {"scale", ": tell how much to scale object,default 1 - no scale"},
};

// The first line break only lets the text start at the left margin.
constexpr std::string_view kHelp = R"help(
Usage: polyfold [OPTIONS] FILE [normal_size [eye_distance [z_offset [scale]]]]
       polyfold --list [--lenient] FILE

Converts one Tri-mesh object of a 3D Studio ASCII scene (FILE, usually .asc)
into a .qmx mesh for a real-time renderer: it lists the scene's objects, asks
which one to convert and whether to create normals, and writes the mesh
beside the scene file.

Numbers behind FILE: decimal (-3, +42) or hexadecimal behind "$" ($200, -$10);
anything else, and 0, takes the default.
  normal_size    the length of the normals (low 16 bits)        default 256
  eye_distance   the renderer's eye distance, kept in the file  default 256
  z_offset       the renderer's z offset, kept in the file      default 512
  scale          every coordinate is divided by it (16 bits)    default 1
Positions keep the integer part of each coordinate (truncated toward zero),
divided by scale.

Options come before FILE; "--" ends them (for a FILE that starts with "-").
Given twice, an option counts with its last value.
  --object NAME        convert the object NAME instead of asking for it
                       (the name exactly as the table shows it)
  --normals            create normals instead of asking
  --no-normals         do not create normals, instead of asking
  -o, --output FILE    write the mesh to FILE instead; an existing folder
                       takes the usual name, and with --all FILE must be a
                       folder
  --all                convert every object of the table, each into its own
                       file (see Output), asking for normals once
  --list               print the objects, one line each, and convert none:
                       name, vertices, faces, line of the Tri-mesh line
  --multiply N         multiply every coordinate by N (1 to 2147483647)
                       before its fraction is dropped, exactly on its digits:
                       --multiply 1000 keeps millimetres of a scene in metres
                       (the exponent of 1.5e+002 is ignored, as ever)
  --lenient            also take object headers as other exporters write
                       them: "Named object" and "Tri-mesh" in any case, and
                       empty lines between the two lines
  --threads N          find the objects with N threads (1 to 64); without
                       it, one per 16 MiB of the file, up to 8 and up to
                       the processors, given at least 2 processors
  -h, --help           show this text
  -V, --version        show the version

The dialogue: type the object's name and Enter, then Y or N for normals.
From a pipe, the name is the first line and the answer the first y, Y, n or N
after it:
  printf 'Box01\ny' | polyfold scene.asc
An option answers its question in the same way, shown as if typed, and
nothing is read for it: with --object and --normals or --no-normals the run
reads no input at all and leaves the terminal's modes alone.

--list separates the fields by tabs and gives the counts as the Tri-mesh
line declares them. In a name, a tab shows as \t, a backslash as \\, and
other control bytes and bytes from 0x80 as \xHH; bash's printf %b gives the
name back:
  polyfold --list scene.asc | while IFS=$'\t' read -r name v f line; do
    polyfold --object "$(printf %b "$name")" --normals -o "m$line" scene.asc
  done

Output: FILE without its last four characters, whatever they are, plus .qmx
(scene.asc gives scene.qmx). The file is written under a temporary name and
renamed into place when complete; polyfold never replaces its own input.
With --all, object NAME goes to BASE-NAME.qmx beside FILE (or into the -o
folder), where every byte of NAME but A-Z a-z 0-9 . _ - becomes _; names that
collide get -2, -3, ..., and a name too long for the folder is cut. An object
that cannot be converted leaves no file and the others go on.

Exit status:
  0      the mesh file was written (with --all: every object's)
  1      a user-level failure: a usage error, no such file or object, no
         answer, an object that cannot be converted as it stands (such as a
         coordinate beyond 32 bits once multiplied)
  101    a write stored fewer bytes than given (a full disk, a size limit)
  203    out of memory
  255    interrupted with Ctrl-C
  other  the system's error number of a failed file operation
A user-level failure is told on the screen or in the transcript, and when
standard output is not a terminal also on standard error; any other failure
is one line on standard error.
)help";

}  // namespace

void write_banner(Console& console) {
    write_line(console, "polyfold - converter of 3D Studio ASCII object files into .qmx meshes");
    write_text(console, "Version " POLYFOLD_VERSION ", written by ");
    write_highlighted(console, "the polyfold developers");
    write_line(console, ", 2026");
    write_line(console,
               "Lists the Tri-mesh objects of an .asc scene and converts the one you name:");
    write_line(console, "positions centred on their mean, face and vertex normals on request,");
    write_line(console, "written as a little-endian binary mesh next to the scene file.");
}

void write_usage_block(Console& console) {
    line_end(console);
    error_highlighted(console, "ERROR");
    error_line(console, ": Parameter missing!");
    error_line(console, "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>");
    for (const NumberLine& number : kNumbers) {
        error_char(console, kSquare);
        error_highlighted(console, number.name);
        error_line(console, number.description);
    }
}

std::string_view help_text() {
    return kHelp.substr(1);
}

}  // namespace polyfold
