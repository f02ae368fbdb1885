#include "driver/object_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/cp437.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "driver/error_lines.h"

namespace polyfold {

namespace {

constexpr std::string_view kRule =
    "--------------------------------------------------------------------------------";

// Blanks up to a cell's width, then the rule in front of the next cell
// (`bar`: "| ", or "|" at the row's end), as one piece of text.
void write_blanks_then(Console& console, int count, std::string_view bar) {
    constexpr std::string_view kBlanks = "                                        | ";
    constexpr std::size_t kMost = kBlanks.size() - 2;
    std::size_t blanks = count > 0 ? static_cast<std::size_t>(count) : 0;
    for (; blanks > kMost; blanks -= kMost) {
        write_text(console, kBlanks.substr(0, kMost));
    }
    write_text(console, kBlanks.substr(kMost - blanks, blanks + bar.size()));
}

// One column cell behind its "| ": the value highlighted, blanks up to
// `width`, then `bar`.
void write_column(Console& console, std::string_view value, int width, std::string_view bar) {
    write_highlighted(console, value);
    write_blanks_then(console, width - static_cast<int>(value.size()), bar);
}

// A count as the table shows it.
std::string_view count_text(std::uint64_t count, std::array<char, 24>& digits) {
    const std::to_chars_result end =
        std::to_chars(digits.data(), digits.data() + digits.size(), count);
    return {digits.data(), static_cast<std::size_t>(end.ptr - digits.data())};
}

// A name from the command line as the name to match: its bytes when an
// entry has them (a name from --list comes back exactly so); otherwise,
// when it is UTF-8, the bytes the keyboard would have given for it, so that
// "Müller" names the object that the table shows so (stored as CP437 0x81).
std::string given_name(const ObjectDirectory& dir, const std::string& given) {
    if (find_entry(dir, given) != nullptr) {
        return given;
    }
    const std::optional<std::string> typed = cp437_from_utf8(given);
    return typed.value_or(given);
}

}  // namespace

void show_object_table(Console& console, const ObjectDirectory& dir) {
    line_end(console);
    write_text(console, kRule);
    write_text(console,
               "| Object name       | Number of vertices | Number of faces   | Create normals  |");
    write_text(console,
               "|-------------------|--------------------|-------------------|-----------------|");
    std::array<char, 24> digits{};
    for (const ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        write_text(console, "| ");
        write_column(console, e->Name, 18, "| ");
        write_column(console, count_text(e->VertexCount, digits), 19, "| ");
        write_column(console, count_text(e->FaceCount, digits), 18, "| ");
        write_column(console, e->CreateNormals ? "YES" : "NO", 16, "|");
    }
    write_line(console, kRule);
}

int ask_normals(Console& console, std::optional<bool> given) {
    write_text(console, "Create normals? (Y/N) ");
    int answer = 0;
    if (given.has_value()) {
        answer = *given ? 'Y' : 'N';
    }
    // A given answer skips the loop. From the keyboard, a key that is neither letter is dropped
    // without a message and the next one is read.
    while (answer != 'Y' && answer != 'N') {
        const int key = read_key(console);
        if (key == kEndOfInput) {
            line_end(console);
            error_line(console, "ERROR: No answer to the question!");
            return 0;
        }
        if (key == 0) {
            read_key(console);  // the scan code of a cursor or function key: no answer
            continue;
        }
        // Lower case is folded by hand: 'y' is 121, and 121 - 97 + 65 gives 89, which is 'Y'.
        answer = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    }
    discard_typeahead(console);  // what was typed beyond the answer is no command for the shell
    write_char(console, static_cast<unsigned char>(answer));
    line_end(console);
    return answer;
}

Choice choose_object(Console& console, ObjectDirectory& dir, const Answers& answers) {
    Choice choice;
    write_text(console, "Enter object name you want to convert: ");
    if (answers.name.has_value()) {
        choice.name = given_name(dir, *answers.name);
        write_line(console, choice.name);
    } else {
        choice.name = read_line(console);
    }

    const int answer = ask_normals(console, answers.normals);
    if (answer == 0) {
        choice.outcome = Choice::no_answer;
        return choice;
    }

    for (ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        if (e->Name == choice.name) {
            if (choice.entry == nullptr) {
                choice.entry = e;
            }
            if (answer == 'Y') {
                e->CreateNormals = true;
            }
        }
    }
    if (choice.entry == nullptr) {
        line_end(console);
        error_text(console, "ERROR: Object with name ");
        error_highlighted(console, choice.name);
        error_line(console, " not found!");
        choice.outcome = Choice::no_such_object;
    }
    return choice;
}

}  // namespace polyfold
