// The options that name what the positional arguments give by place: the
// four numbers (--normal-size, --eye-distance, --z-offset, --scale) and the
// object (--line N, by its Tri-mesh line), and the stricter reading of the
// positional numbers on a command line with options: there, every argument
// behind the file name must be a number in the accepted form, so that a
// second scene file (polyfold --all a.asc b.asc) is a usage error that
// names it rather than a number that takes its default.
#pragma once

#include <string>
#include <string_view>

#include "base/argument_numbers.h"
#include "driver/options.h"

namespace polyfold {

// Takes option `name` (without "--") with its value when it is one of the
// named numbers or --line: true when it is, with `error` set when the value
// is not a number of the option's kind.
bool take_named_option(std::string_view name, const std::string& value, Options& options,
                       std::string& error);

// The usage error of --line and --no-centre beside the options that exclude
// them, or an empty text.
std::string line_option_problem(const Options& options);

// The usage error of the positional numbers of a command line with options
// (which has a file name): a number given both by name and by place, or an
// argument behind the file name that is not a number in the accepted form
// (for --list: a second file). An empty text when there is none.
std::string positional_number_problem(const Options& options);

}  // namespace polyfold
