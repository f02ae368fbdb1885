/*
 * Holds the program's fixed texts and gives them out in two ways. The banner and the usage block
 * are written to the console piece by piece, because parts of their lines are highlighted. The
 * banner goes to the console alone, while the usage block goes through the error line functions
 * and so also reaches standard error when standard output is no terminal. The long help is not
 * written here at all: the caller gets a view of it and sends it where it likes. None of the three
 * depends on another having run.
 */
#include "driver/help.h"

#include "driver/error_lines.h"

namespace polyfold {

namespace {

// A code of the screen's character set, not UTF-8: the byte alone would be invalid in a UTF-8
// stream, so it has to go out through error_char, which copies it as a glyph.
constexpr unsigned char kSquare = 254;  // a small filled square

// One row of the usage block, kept in two parts because the name is highlighted and the
// description is not. Both are views, so they must point at text that lasts, as the literals below
// do.
struct NumberLine {
    std::string_view name;
    std::string_view description;
};

// Each description brings its own ": ", as the loop that prints them puts nothing between name and
// description. A row has to stay below 80 characters, the square included: at 80 the transcript
// breaks the line by itself, and the line end that follows would add an empty one. The longest row
// now is z_offset with 1 + 8 + 70 = 79, so it has no room for another word.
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
anything else, and 0, takes the default. With any option given, each of them
must be such a number (a decimal one within 32 bits), or the run is a usage
error that names it; --normal-size and the like give them by name instead.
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
  --line N             convert the object whose Tri-mesh line is line N (as
                       --list prints it), even when an earlier object has the
                       same name; its name is shown at the prompt as if
                       typed. Not with --object or --all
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
  --normal-size N, --eye-distance N, --z-offset N, --scale N
                       the numbers behind FILE by name, as they are read
                       there (0 takes the default); a value that is not a
                       number, and a number given both by name and behind
                       FILE, is a usage error
  --no-centre          keep the positions where the scene has them instead
                       of centring the object on its mean, so that the
                       objects of a scene converted with --all fit together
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

--list takes one FILE; it separates the fields by tabs and gives the counts
as the Tri-mesh line declares them. In a name, a tab shows as \t, a backslash
as \\, and other control bytes and bytes from 0x80 as \xHH; bash's printf %b
gives the name back. The last field, the line number, names the object for
--line (the line split by hand, so that an empty name stays a field):
  polyfold --list --lenient scene.asc | while IFS= read -r entry; do
    line=${entry##*$'\t'}
    polyfold --line "$line" --lenient --normals -o "scene-$line.qmx" scene.asc
  done

Faces without area: positions are whole numbers, so in a scene of small units
many faces may lose their area once the fractions are cut. When that befalls
more than a tenth of an object's faces, a warning line tells how many and the
smallest --multiply, a power of ten times the one given, that leaves at most
1 % of them so:
  Warning: 521 of 573 faces of bmain have no area in whole units; --multiply
  100 keeps them
The mesh file is written as asked all the same, and the status stays 0.

Output: FILE without its last four characters, whatever they are, plus .qmx
(scene.asc gives scene.qmx). The file is written under a temporary name and
renamed into place when complete; polyfold never replaces its own input.
With --all, object NAME goes to BASE-NAME.qmx beside FILE (or into the -o
folder), where every byte of NAME but A-Z a-z 0-9 . _ - becomes _; names that
collide, also in case alone (Box, box), get -2, -3, ..., and a name too long
for the folder is cut. An object that cannot be converted leaves no file and
the others go on; so does one whose file an earlier object wrote (a link).

Exit status:
  0      the mesh file was written (with --all: every object's)
  1      a user-level failure: a usage error, no such file or object, no
         answer, an object that cannot be converted as it stands (such as a
         coordinate beyond 32 bits once multiplied)
  101    a write stored fewer bytes than given (a full disk, a size limit),
         also of what --list, --help or --version print
  141    the reader of what they print has gone (| head -1): no report
  203    out of memory
  204    the mesh file is a named pipe that nothing reads
  255    interrupted with Ctrl-C
  other  the system's error number of a failed file operation
A user-level failure, like a warning, is told on the screen or in the
transcript, and when standard output is not a terminal also on standard
error; any other failure is one line on standard error.
)help";

}  // namespace

// Uses the plain console functions, so the banner never adds to what a script sees on standard
// error. It starts without a line end of its own and leaves the cursor at the start of a new line.
void write_banner(Console& console) {
    write_line(console, "polyfold - converter of 3D Studio ASCII object files into .qmx meshes");
    // The version is joined to its neighbours by the compiler, so POLYFOLD_VERSION must be defined
    // as a string literal; a bare number would not compile. This line is built from three writes,
    // of which only the last ends it.
    write_text(console, "Version " POLYFOLD_VERSION ", written by ");
    write_highlighted(console, "the polyfold developers");
    write_line(console, ", 2026");
    write_line(console,
               "Lists the Tri-mesh objects of an .asc scene and converts the one you name:");
    write_line(console, "positions centred on their mean, face and vertex normals on request,");
    write_line(console, "written as a little-endian binary mesh next to the scene file.");
}

// Apart from the first line end, everything here goes through the error functions, so a script
// that discards the transcript still gets the whole block on standard error. A line made of
// several pieces must have its last piece written with error_line, or the next line would run on
// behind it.
void write_usage_block(Console& console) {
    // Only the console needs this: it sets the block off from what stands above. The copy on
    // standard error gets no such line and begins with "ERROR: Parameter missing!".
    line_end(console);
    error_highlighted(console, "ERROR");
    error_line(console, ": Parameter missing!");
    error_line(console, "USE: polyfold.exe <file.asc> <normal_size> <eye_distance> <z_offset>");
    for (const NumberLine& number : kNumbers) {
        // Square, name and description make up one line, and error_line ends it: the first row
        // reads as the square, then "normal_size: tell how big your normals are, default 256." A
        // new entry in kNumbers shows up here without a change to the loop.
        error_char(console, kSquare);
        error_highlighted(console, number.name);
        error_line(console, number.description);
    }
}

// The view points into a literal that lasts for the whole run, so it may be kept and nothing needs
// freeing. The text ends with a line break, so the caller need not add one. It contains percent
// signs, as in "printf %b", and must therefore be written as data, not used as a format string.
std::string_view help_text() {
    // Drops exactly one character, the line break right behind the opening of the raw string, so
    // that the text starts with "Usage:". The two belong together: were the literal to start on
    // its opening line, this would cut the "U".
    return kHelp.substr(1);
}

}  // namespace polyfold
