// The command line's options. They come before the scene file's name; from
// that name on every argument is positional (the file name and the four
// numbers), so that negative numbers such as -1 and -$10 stay numbers, while
// an option put there by mistake is a usage error that names it. "--" ends
// the options, for a file whose name starts with "-".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold {

// One option the command line knows: "--name", and "-x" when it has a short
// name. An option with a value takes it from the next argument, from behind
// "=" of the long form, or from the rest of the short form ("-oFILE").
struct OptionRow {
    std::string_view name;  // the long name, without "--"
    char short_name = 0;    // 0 when there is none
    bool takes_value = false;
};

struct GivenOption {
    const OptionRow* row = nullptr;
    std::string value;  // empty for an option without a value
};

struct SplitArguments {
    std::vector<GivenOption> options;     // in the order given
    std::vector<std::string> positional;  // the file name and what follows it
    std::string error;                    // the usage error, empty when there is none
};

// Whether an argument has the form of an option: "-" followed by a letter,
// or "--" followed by anything.
bool looks_like_option(std::string_view arg);

// Splits `count` arguments into options and positional arguments. The first
// usage error stops the split: an unknown option, an option without its
// value, a value given to an option that takes none, and an argument of
// option form behind the file name (unless "--" came before).
SplitArguments split_arguments(int count, const char* const* args, std::span<const OptionRow> rows);

// Every option polyfold knows, for its help text and manual page to be held to.
std::span<const OptionRow> polyfold_option_rows();

// What polyfold's options ask for.
struct Options {
    std::optional<std::string> object;  // --object NAME
    std::optional<bool> normals;        // --normals, --no-normals
    std::optional<std::string> output;  // -o, --output FILE or folder
    bool all = false;                   // --all
    bool list = false;                  // --list
    bool lenient = false;               // --lenient
    std::int32_t multiply = 0;          // --multiply N; 0 when not given
    std::int32_t threads = 0;           // --threads N; 0 when not given: chosen by the scan
    std::optional<std::int32_t> line;   // --line N: the object of that Tri-mesh line
    bool no_centre = false;             // --no-centre
    // --normal-size, --eye-distance, --z-offset, --scale: the numbers of the
    // four places behind the file name, by name (driver/number_options.h).
    std::array<std::optional<std::int32_t>, 4> named_numbers{};
    bool help = false;
    bool version = false;
    bool any = false;  // an option was given: usage errors are then one line on standard error
    std::vector<std::string> positional;  // the file name and up to four numbers
};

// The most threads --threads takes.
inline constexpr std::int32_t kMostThreads = 64;

struct CommandLine {
    Options options;
    std::string error;  // the usage error, empty when there is none
};

// The options and positional arguments of polyfold's command line. Without
// any option, the positional arguments are left for the run to check as it
// always has; with one, the usage errors of the options (no file name, an
// argument behind it that is not a number, a number given by name and by
// place, too many numbers, options that exclude each other) are found here,
// unless --help or --version makes the rest moot. An option given twice
// counts with its last value.
CommandLine parse_command_line(int count, const char* const* args);

// Whether the options answer every question of the run, so that it reads
// nothing from standard input.
bool answers_every_question(const Options& options);

}  // namespace polyfold
