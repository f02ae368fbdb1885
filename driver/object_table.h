// The table of the scene's Tri-mesh objects and the two questions: which
// object to convert, and whether to create normals.
#pragma once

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

// Asks for the object name and the normals answer, marks CreateNormals on
// every entry of that name after Y, and writes the error line when the name
// matches nothing or no answer can come.
Choice choose_object(Console& console, ObjectDirectory& dir);

}  // namespace polyfold
