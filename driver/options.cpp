/*
 * Turns the argument list into Options or one line of error text. split_arguments first separates
 * options from positional arguments, guided only by a table of rows; parse_command_line then goes
 * through the options found, converts their values and checks which of them may stand together.
 * The first error ends the work, and the caller must look at the error text before it uses the
 * options. Nothing is printed here.
 */
#include "driver/options.h"

#include <string>

#include "base/argument_numbers.h"
#include "driver/number_options.h"
#include "output/output_names.h"

namespace polyfold {

namespace {

// Each row holds the long name, the one-letter name or 0 for none, and whether the option takes a
// value.
constexpr OptionRow kObject{"object", 0, true};
constexpr OptionRow kNormals{"normals", 0, false};
constexpr OptionRow kNoNormals{"no-normals", 0, false};
constexpr OptionRow kOutput{"output", 'o', true};
constexpr OptionRow kAll{"all", 0, false};
constexpr OptionRow kList{"list", 0, false};
constexpr OptionRow kLenient{"lenient", 0, false};
constexpr OptionRow kMultiply{"multiply", 0, true};
constexpr OptionRow kThreads{"threads", 0, true};
constexpr OptionRow kLine{"line", 0, true};
constexpr OptionRow kNoCentre{"no-centre", 0, false};
constexpr OptionRow kNormalSize{"normal-size", 0, true};
constexpr OptionRow kEyeDistance{"eye-distance", 0, true};
constexpr OptionRow kZOffset{"z-offset", 0, true};
constexpr OptionRow kScale{"scale", 0, true};
constexpr OptionRow kHelp{"help", 'h', false};
constexpr OptionRow kVersion{"version", 'V', false};

constexpr OptionRow kOptionRows[] = {
    kObject,   kLine,    kNormals,    kNoNormals,   kOutput,  kAll,   kList, kLenient, kMultiply,
    kNoCentre, kThreads, kNormalSize, kEyeDistance, kZOffset, kScale, kHelp, kVersion};

bool is_letter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The result points into `rows`, and GivenOption keeps it, so the rows must outlive the split
// arguments.
const OptionRow* find_long(std::span<const OptionRow> rows, std::string_view name) {
    for (const OptionRow& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

const OptionRow* find_short(std::span<const OptionRow> rows, char name) {
    for (const OptionRow& row : rows) {
        if (row.short_name != 0 && row.short_name == name) {
            return &row;
        }
    }
    return nullptr;
}

// The option at args[i] (which looks like one), with its value; moves i past
// the value when that is the next argument. An error text when it is wrong.
std::string take_option(int count, const char* const* args, int& i, std::span<const OptionRow> rows,
                        GivenOption& given) {
    const std::string_view arg = args[i];
    std::string_view spelled = arg;  // the option as named in an error
    std::string_view attached;       // a value written into the argument itself
    bool has_attached = false;
    if (arg.starts_with("--")) {
        const std::size_t equals = arg.find('=');
        if (equals != std::string_view::npos) {
            // Only the first '=' separates: "--object=a=b" gives the value "a=b".
            spelled = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
            has_attached = true;
        }
        given.row = find_long(rows, spelled.substr(2));
    } else {
        // arg[1] exists because looks_like_option asks for at least two characters.
        given.row = find_short(rows, arg[1]);
        if (given.row != nullptr) {
            // Shortened only for a known letter, so that an unknown "-xyz" is named in full by the
            // error.
            spelled = arg.substr(0, 2);
        }
        if (given.row != nullptr && arg.size() > 2) {
            // One-letter options cannot be bundled: "-hV" is refused as a whole, while "-oout"
            // gives -o the value "out".
            if (!given.row->takes_value) {
                return "unknown option " + std::string(arg);
            }
            attached = arg.substr(2);
            has_attached = true;
        }
    }
    if (given.row == nullptr) {
        return "unknown option " + std::string(spelled);
    }
    if (!given.row->takes_value) {
        if (has_attached) {
            return "option " + std::string(spelled) + " takes no value";
        }
        return {};
    }
    // The flag, not the text, tells whether a value was attached: "--object=" has an empty value
    // and must not take the next argument instead.
    if (has_attached) {
        given.value = attached;
        return {};
    }
    // "--" is never a value: an option in front of it has lost its own.
    if (i + 1 >= count || std::string_view(args[i + 1]) == "--") {
        return "option " + std::string(spelled) + " needs a value";
    }
    // The next argument is taken even when it looks like an option: "--object --all" asks for an
    // object named "--all". Moving i keeps the caller's loop from reading it again.
    given.value = args[++i];
    return {};
}

}  // namespace

std::span<const OptionRow> polyfold_option_rows() {
    return kOptionRows;
}

bool looks_like_option(std::string_view arg) {
    // A digit or a point after the dash makes no option, so "-5" and "-.5" remain positional
    // numbers, and so does a lone "-" as a name.
    return arg.size() >= 2 && arg[0] == '-' && (arg[1] == '-' || is_letter(arg[1]));
}

SplitArguments split_arguments(int count, const char* const* args,
                               std::span<const OptionRow> rows) {
    SplitArguments split;
    int i = 0;
    bool options_ended = false;
    // Options come first: this loop stops at the first argument that is not one, or just behind
    // "--".
    for (; i < count; ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            options_ended = true;
            ++i;
            break;
        }
        if (!looks_like_option(arg)) {
            break;
        }
        GivenOption given;
        split.error = take_option(count, args, i, rows, given);
        if (!split.error.empty()) {
            return split;
        }
        split.options.push_back(std::move(given));
    }
    for (; i < count; ++i) {
        const std::string_view arg = args[i];
        // Without "--", an option behind the file name is an error rather than a number: "a.asc
        // --all" is refused. After "--" everything is positional, whatever it looks like.
        if (!options_ended && !split.positional.empty() && looks_like_option(arg)) {
            split.error = "option " + std::string(arg) + " comes after the file name " +
                          split.positional.front() + "; options go before it";
            return split;
        }
        split.positional.emplace_back(arg);
    }
    return split;
}

CommandLine parse_command_line(int count, const char* const* args) {
    CommandLine command;
    SplitArguments split = split_arguments(count, args, kOptionRows);
    if (!split.error.empty()) {
        command.error = std::move(split.error);
        return command;
    }
    Options& options = command.options;
    options.positional = std::move(split.positional);
    // Stays false for a command line of positional arguments alone, which the checks further down
    // then let through unexamined.
    options.any = !split.options.empty();
    for (const GivenOption& given : split.options) {
        const std::string_view name = given.row->name;
        if (name == kObject.name) {
            options.object = given.value;
        } else if (name == kNormals.name || name == kNoNormals.name) {
            // Both spellings set the same field, so the last one given wins.
            options.normals = name == kNormals.name;
        } else if (name == kOutput.name) {
            if (given.value.empty()) {
                command.error = "--output needs a file or folder name, not an empty one";
                return command;
            }
            options.output = given.value;
        } else if (name == kAll.name) {
            options.all = true;
        } else if (name == kList.name) {
            options.list = true;
        } else if (name == kLenient.name) {
            options.lenient = true;
        } else if (name == kMultiply.name) {
            options.multiply = positive_number(given.value);
            // Zero is both the sign of a refused value and, in the checks below, of an option that
            // was not given, so it must never pass as a value.
            if (options.multiply == 0) {
                command.error = positive_number_error(name, given.value);
                return command;
            }
        } else if (name == kThreads.name) {
            options.threads = positive_number(given.value);
            if (options.threads == 0 || options.threads > kMostThreads) {
                command.error = whole_number_error(name, given.value, 1, kMostThreads);
                return command;
            }
        } else if (name == kNoCentre.name) {
            options.no_centre = true;
        } else if (take_named_option(name, given.value, options, command.error)) {
            // take_named_option returns true for an option it knows even when the value is bad, so
            // the error text has to be looked at separately.
            if (!command.error.empty()) {
                return command;
            }
        } else if (name == kHelp.name) {
            options.help = true;
        } else if (name == kVersion.name) {
            options.version = true;
        }
    }
    // Help and version win over any conflict between options, so "--help --list --all" still gets
    // its answer; a bad value has already ended the loop above.
    if (options.help || options.version || !options.any) {
        return command;
    }
    // `normals` is tested for being given, not for its value, so --no-normals conflicts with
    // --list as well. With several conflicts, the first in this order is named.
    const char* list_excludes = options.object          ? "--object"
                                : options.normals       ? "--normals or --no-normals"
                                : options.multiply != 0 ? "--multiply"
                                : options.output        ? "--output"
                                : options.all           ? "--all"
                                                        : nullptr;
    if (options.list && list_excludes != nullptr) {
        command.error = std::string("--list cannot be combined with ") + list_excludes;
    } else if (options.all && options.object) {
        // From here on the first problem found is the one reported. The --output test asks the
        // file system, so with --all the folder must already exist.
        command.error = "--all cannot be combined with --object";
    } else if (options.all && options.output && !is_folder(*options.output)) {
        command.error =
            "with --all, --output names a folder, and there is none called " + *options.output;
    } else if (std::string line = line_option_problem(options); !line.empty()) {
        command.error = std::move(line);
    } else if (options.positional.empty()) {
        command.error = "no scene file given";
    } else if (std::string numbers = positional_number_problem(options); !numbers.empty()) {
        command.error = std::move(numbers);
    } else if (options.positional.size() > 5) {
        // Five is the file name and four numbers. This comes after the check of the numbers, so a
        // second scene file is named rather than counted.
        command.error = "too many arguments: at most four numbers follow the file name";
    }
    return command;
}

bool answers_every_question(const Options& options) {
    // --all settles which objects are converted but not the normals, so it needs --normals or
    // --no-normals beside it to leave nothing to ask.
    return options.list ||
           ((options.object.has_value() || options.line.has_value() || options.all) &&
            options.normals.has_value());
}

}  // namespace polyfold
