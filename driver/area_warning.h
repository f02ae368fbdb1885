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

// The check of the chosen entry, read and checked: nothing when at most a
// tenth of its faces have no area; otherwise the warning line
// (face_area_warning). The larger
// multipliers' positions are read again from the scene (asc/mesh_reader.h).
std::optional<std::string> area_warning(const ObjectDirectory& dir, const ObjectEntry& entry,
                                        const std::string& name,
                                        const ConversionSettings& settings);

}  // namespace polyfold
