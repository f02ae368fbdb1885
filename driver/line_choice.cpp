#include "driver/line_choice.h"

#include <string>

#include "driver/error_lines.h"

namespace polyfold {

ObjectEntry* find_entry_at_line(const ObjectDirectory& dir, std::int32_t line) {
    for (ObjectEntry* e = dir.first; e != nullptr; e = e->next) {
        if (e->ObjectLine == line) {
            return e;
        }
    }
    return nullptr;
}

Choice choose_object_at_line(Console& console, ObjectDirectory& dir, std::int32_t line,
                             const std::string& shown_file, std::optional<bool> normals) {
    ObjectEntry* const entry = find_entry_at_line(dir, line);
    if (entry == nullptr) {
        error_line(console, "ERROR: No Tri-mesh object at line " + std::to_string(line) + " of " +
                                shown_file + "!");
        Choice none;
        none.outcome = Choice::no_such_object;
        return none;
    }
    // The name answers the prompt as --object would; the choice by name
    // takes the first entry of that name, so the one at the line replaces it.
    Choice choice = choose_object(console, dir, {.name = entry->Name, .normals = normals});
    if (choice.outcome == Choice::chosen) {
        entry->CreateNormals = choice.entry->CreateNormals;
        choice.entry = entry;
    }
    return choice;
}

}  // namespace polyfold
