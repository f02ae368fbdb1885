// The .qmx mesh file of one object: its header, then vertex positions,
// vertex normals, faces and face normals, encoded by qmx/ and written
// through replace_file.
#pragma once

#include <string_view>

#include "base/settings.h"
#include "mesh/mesh_store.h"
#include "output/replace_file.h"
#include "qmx/layout.h"

namespace polyfold {

// The header of this object's file: its name as typed, the counts declared
// on its Tri-mesh line and the viewing parameters of the settings.
qmx::Header mesh_header(std::string_view object_name, const ObjectEntry& entry,
                        const ConversionSettings& settings);

// written, or would_replace_input when the mesh file is the scene file itself
// (nothing was written then).
using WriteResult = ReplaceResult;

// Writes settings.output_path, replacing an older file only once the
// new one is complete, and never replacing settings.input_path. I/O failures
// are runtime errors (the OS error number, or 101 for a full disk).
WriteResult write_mesh_file(const ConversionSettings& settings, std::string_view object_name,
                            const ObjectEntry& entry);

}  // namespace polyfold
