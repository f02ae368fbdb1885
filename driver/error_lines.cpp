#include "driver/error_lines.h"

#include <unistd.h>

#include <string>

#include "base/cp437.h"
#include "base/write_all.h"

namespace polyfold {

namespace {

// A console of the process's standard output that is no terminal; a
// console that writes elsewhere (a test's) gets no copy.
bool copies_errors(const Console& console) {
    return console.out_fd == STDOUT_FILENO && !console.out_is_terminal;
}

// Standard error takes the copy as it can: a failed write loses only the copy.
void write_standard_error(std::string_view bytes) {
    static_cast<void>(write_all(STDERR_FILENO, bytes.data(), bytes.size()));
}

// The copy of screen text: every byte as its glyph, as the transcript shows it.
void copy(const Console& console, std::string_view text) {
    if (!copies_errors(console)) {
        return;
    }
    std::string glyphs;
    for (const char ch : text) {
        append_glyph_utf8(glyphs, static_cast<unsigned char>(ch));
    }
    write_standard_error(glyphs);
}

}  // namespace

void error_text(Console& console, std::string_view text) {
    write_text(console, text);
    copy(console, text);
}

void error_highlighted(Console& console, std::string_view text) {
    write_highlighted(console, text);
    copy(console, text);
}

void error_char(Console& console, unsigned char ch) {
    write_char(console, ch);
    const char byte = static_cast<char>(ch);
    copy(console, std::string_view(&byte, 1));
}

void error_line_end(Console& console) {
    line_end(console);
    if (copies_errors(console)) {
        write_standard_error("\n");
    }
}

void error_line(Console& console, std::string_view text) {
    error_text(console, text);
    error_line_end(console);
}

void warning_line(Console& console, std::string_view text) {
    error_line(console, text);
}

std::string lenient_hint(const LenientFinding& finding) {
    if (finding.objects == 0) {
        return {};
    }
    const bool one = finding.objects == 1;
    std::string hint =
        "It holds " + std::to_string(finding.objects) + (one ? " named object" : " named objects");
    if (finding.apart && !finding.spelled_otherwise.empty()) {
        hint += " spelled or spaced otherwise";
    } else if (finding.apart) {
        hint += one ? " apart from its Tri-mesh line" : " apart from their Tri-mesh lines";
    } else {
        hint += " spelled \"" + finding.spelled_otherwise + "\"";
    }
    return hint + "; try --lenient.";
}

}  // namespace polyfold
