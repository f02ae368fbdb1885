/*
 * Sends each piece of an error line to the console and then, when that console is the process's
 * standard output and no terminal, to standard error as UTF-8 glyphs. The pieces go out in call
 * order, so their copies join into the same line, which error_line_end closes on both. The lenient
 * functions write nothing: they count or compose, and the caller decides where the text goes.
 */
#include "driver/error_lines.h"

#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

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
        // Where char is signed, byte 254 is held as -2; the cast gives 254 back.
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
    // The length is given because a single byte has no terminating zero; the local outlives the
    // call that reads it.
    copy(console, std::string_view(&byte, 1));
}

void error_line_end(Console& console) {
    line_end(console);
    if (copies_errors(console)) {
        // Sent directly, since copy would draw byte 10 as a glyph instead of ending the line;
        // hence the check of its own.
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
    std::string hint = "It holds " + std::to_string(finding.objects);
    hint += one ? " named object" : " named objects";
    const bool spelled = !finding.spelled_otherwise.empty();
    // Each way counts 0 or 1. With exactly one, the branches below name it in full, and the last
    // of them relies on that one being the spelling.
    const int ways = int{spelled} + int{finding.apart} + int{finding.behind_header};
    if (ways > 1) {
        // "spelled, spaced or placed otherwise", with the ways that occur.
        std::vector<std::string_view> words;
        if (spelled) {
            words.push_back("spelled");
        }
        if (finding.apart) {
            words.push_back("spaced");
        }
        if (finding.behind_header) {
            words.push_back("placed");
        }
        // Two ways give "spaced or placed": the first word gets a blank, the last " or ". Only a
        // middle word, with three ways, gets the comma.
        for (std::size_t i = 0; i < words.size(); ++i) {
            hint += i == 0 ? " " : i + 1 == words.size() ? " or " : ", ";
            hint += words[i];
        }
        hint += " otherwise";
    } else if (finding.apart) {
        hint += one ? " apart from its Tri-mesh line" : " apart from their Tri-mesh lines";
    } else if (finding.behind_header) {
        hint += one ? " right behind another header line" : " right behind other header lines";
    } else {
        hint += " spelled \"";
        hint += finding.spelled_otherwise;
        hint += '"';
    }
    hint += "; try --lenient.";
    return hint;
}

std::string left_out_text(std::uint64_t count) {
    std::string text = std::to_string(count);
    text += count == 1 ? " Tri-mesh object left out, which only --lenient reads"
                       : " Tri-mesh objects left out, which only --lenient reads";
    return text;
}

std::uint64_t left_out_count(const ObjectDirectory& dir, const LenientFinding& lenient_reading,
                             bool lenient) {
    const std::uint64_t read = dir.objects.size();
    // The comparison comes before the unsigned subtraction, which would wrap if fewer were found
    // than read. With 20 found and 2 read, 18 were left out.
    return !lenient && lenient_reading.objects > read ? lenient_reading.objects - read : 0;
}

}  // namespace polyfold
