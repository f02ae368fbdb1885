// The warning of an object whose faces mostly have no area at whole units:
// the mesh file is still written as asked, and the warning says how many
// faces are lost and which --multiply keeps them.
#pragma once

#include <optional>
#include <string>

#include "base/settings.h"
#include "mesh/face_areas.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// The line for what the check found about the object `name`, such as
// "Warning: 521 of 573 faces of bmain have no area in whole units;
// --multiply 100 keeps them".
std::string area_warning_line(const std::string& name, const AreaFinding& finding);

// The check of the chosen entry, read and checked: nothing when at most a
// tenth of its faces have no area; otherwise the warning line. The larger
// multipliers' positions are read again from the scene (asc/mesh_reader.h).
std::optional<std::string> area_warning(const ObjectDirectory& dir, const ObjectEntry& entry,
                                        const std::string& name,
                                        const ConversionSettings& settings);

}  // namespace polyfold
