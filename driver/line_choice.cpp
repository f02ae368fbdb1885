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
    Choice choice;
    ObjectEntry* const entry = find_entry_at_line(dir, line);
    if (entry == nullptr) {
        error_line(console, "ERROR: No Tri-mesh object at line " + std::to_string(line) + " of " +
                                shown_file + "!");
        choice.outcome = Choice::no_such_object;
        return choice;
    }
    // The name prompt of choose_object, answered with the entry's own name:
    // no name is matched, so the entry at the line is the one converted
    // whatever other entries share its name.
    write_text(console, "Enter object name you want to convert: ");
    write_line(console, entry->Name);
    const int answer = ask_normals(console, normals);
    if (answer == 0) {
        choice.outcome = Choice::no_answer;
        return choice;
    }
    entry->CreateNormals = answer == 'Y';
    choice.name = entry->Name;
    choice.entry = entry;
    return choice;
}

}  // namespace polyfold
