// The state that the phases of a conversion run share, and the phases of
// one chosen object, which a run goes through once and --all once for every
// object of the table (driver/all_objects.h). driver/run.cpp holds the
// phases in the order of a run.
#pragma once

#include <string>

#include "asc/lenient_finding.h"
#include "base/memory_meter.h"
#include "base/settings.h"
#include "console/console.h"
#include "driver/object_table.h"
#include "mesh/mesh_store.h"

namespace polyfold {

struct Run {
    Console& console;
    const ConversionSettings settings;  // --all gives each object a copy with its own file
    MemoryMeter meter{};
    ObjectDirectory directory{};
    std::string shown_name{};  // the input file's name in the screen's character set
    Choice choice{};
    ObjectEntry own_entry{};    // the chosen object's entry when the directory holds none for it
    bool named_output = false;  // the mesh file's name comes from an option: shown whole
    LenientFinding lenient_reading{};  // what the scan's lenient reading found
    ScreenRowMark memory_line{};  // the "Memory available: " line, which --all's read-out follows
};

// The chosen object from its first check to its mesh file, written to
// `settings.output_path`: whether it fits a mesh file, its records read,
// centred, checked, its normals made when asked for, the file written. Each
// phase writes its own progress and error lines; false when the object fails.
bool convert_chosen_object(Run& run, const ConversionSettings& settings);

// Releases the records of `entry`, or of the whole directory when it is
// null, behind "Deallocating memory... " and its " done".
void release_records(Run& run, ObjectEntry* entry);

}  // namespace polyfold
