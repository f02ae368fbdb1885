/*
 * Reads the options that carry a number and looks for usage errors that show only once the options
 * have been gathered. parse_command_line calls take_named_option for one option at a time, then
 * asks the two problem functions about the complete Options, so the order on the command line does
 * not matter to them. Errors travel as text, and an empty text means that there is none.
 */
#include "driver/number_options.h"

#include <cstddef>

#include "base/argument_numbers.h"

namespace polyfold {

namespace {

// An argument as an error line names it; an empty one shows as "".
std::string shown_argument(const std::string& arg) {
    return arg.empty() ? std::string("\"\"") : arg;
}

}  // namespace

bool take_named_option(std::string_view name, const std::string& value, Options& options,
                       std::string& error) {
    if (name == "line") {
        options.line = positive_number(value);
        // Zero marks a refused value here; the field stays set, so the caller must stop on the
        // error text.
        if (*options.line == 0) {
            error = positive_number_error(name, value);
        }
        return true;
    }
    for (std::size_t place = 0; place < kNumberOptions.size(); ++place) {
        if (name != kNumberOptions[place]) {
            continue;
        }
        // One index serves the option name, its slot in named_numbers and its place behind the
        // file name, so these tables must keep the same order.
        options.named_numbers[place] = argument_number(value);
        if (!options.named_numbers[place]) {
            error = named_number_error(name, value);
        }
        return true;
    }
    return false;
}

std::string line_option_problem(const Options& options) {
    if (options.list && options.line) {
        return "--list cannot be combined with --line";
    }
    if (options.list && options.no_centre) {
        return "--list cannot be combined with --no-centre";
    }
    if (options.line && options.object) {
        return "--line cannot be combined with --object";
    }
    if (options.line && options.all) {
        return "--all cannot be combined with --line";
    }
    return {};
}

std::string positional_number_problem(const Options& options) {
    const std::vector<std::string>& args = options.positional;
    // args[0] is the scene file, hence the shift by one: for "a.asc 5 x", place 0 reads "5" and
    // place 1 refuses "x". Arguments beyond the last place are left to the caller's count check.
    for (std::size_t place = 0; place < kNumberPlaces.size() && place + 1 < args.size(); ++place) {
        const std::string& arg = args[place + 1];
        if (!argument_number(arg)) {
            if (options.list) {
                return "--list takes one scene file, not also " + shown_argument(arg);
            }
            return shown_argument(arg) + " is not a number for " +
                   std::string(kNumberPlaces[place]);
        }
        if (options.named_numbers[place]) {
            return std::string(kNumberPlaces[place]) + " is given both by --" +
                   std::string(kNumberOptions[place]) + " and behind the file name";
        }
    }
    return {};
}

}  // namespace polyfold
