// --line N: the object is chosen by the number of its Tri-mesh line, as
// --list prints it, rather than by name. Objects of one name are told apart
// this way: the object at that line is converted, whichever object of its
// name comes first.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "driver/object_table.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// The Tri-mesh object whose Tri-mesh line is `line`, or none: any object of
// the scene, also one that the table joins into the entry of its name
// before it. The one place where --line looks objects up.
std::optional<SceneObject> find_object_at_line(const ObjectDirectory& dir, std::int32_t line);

// The questions of choose_object with the name answered by the object at
// `line`: its name is shown behind the prompt as if typed, the normals
// question is asked unless `normals` answers it, and only that entry gets
// CreateNormals after Y. An object without an entry of its own is read into
// `own` (entry_to_convert). When no object stands at `line`, the error line
// comes right below the table and nothing is asked (no_such_object).
Choice choose_object_at_line(Console& console, ObjectDirectory& dir, std::int32_t line,
                             const std::string& shown_file, std::optional<bool> normals,
                             ObjectEntry& own);

}  // namespace polyfold
