// The text of --help: what polyfold does, its arguments and options, the
// dialogue and how a pipe answers it, where the output goes, and the exit
// statuses. Every line fits 80 columns. doc/polyfold.1 says the same as a
// manual page.
#pragma once

#include <string_view>

namespace polyfold {

std::string_view help_text();

}  // namespace polyfold
