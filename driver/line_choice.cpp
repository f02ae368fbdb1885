#include "driver/line_choice.h"

#include <string>

#include "driver/error_lines.h"

namespace polyfold {

std::optional<SceneObject> find_object_at_line(const ObjectDirectory& dir, std::int32_t line) {
    for (const SceneObject& object : dir.objects) {
        if (line > 0 && object.line == static_cast<std::uint64_t>(line)) {
            return object;
        }
    }
    return std::nullopt;
}

Choice choose_object_at_line(Console& console, ObjectDirectory& dir, std::int32_t line,
                             const std::string& shown_file, std::optional<bool> normals,
                             ObjectEntry& own) {
    Choice choice;
    const std::optional<SceneObject> object = find_object_at_line(dir, line);
    ObjectEntry* entry = object ? &entry_to_convert(*object, own) : nullptr;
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
