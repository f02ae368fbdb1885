// The table of the scene's Tri-mesh objects and the two questions: which
// object to convert, and whether to create normals.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Draws the table: rules, heading, one 80-column row per entry.
void show_object_table(Console& console, const ObjectDirectory& dir);

struct Choice {
    enum Outcome { chosen, no_such_object, no_answer } outcome = chosen;
    std::string name;              // the line typed, unchanged
    ObjectEntry* entry = nullptr;  // the first entry of that name, when chosen
};

// Answers that the command line gives instead of the keyboard. Each one that
// is given is shown behind its question as if it had been typed, and
// nothing is read for it. A name names the entry with its bytes, or else,
// when it is UTF-8, the entry with the bytes that typing it would give
// ("Müller" for the CP437 byte 0x81).
struct Answers {
    std::optional<std::string> name;
    std::optional<bool> normals;
};

// Asks for the object name and the normals answer, marks CreateNormals on
// every entry of that name after Y, and writes the error line when the name
// matches nothing or no answer can come.
Choice choose_object(Console& console, ObjectDirectory& dir, const Answers& answers = {});

// The normals question alone: 'Y' or 'N', or 0 after the error line when the
// input ends before an answer.
int ask_normals(Console& console, std::optional<bool> given);

}  // namespace polyfold
