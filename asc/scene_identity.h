// The scene file is read in several passes, and the later ones go straight
// to byte offsets that the scan noted: they are right only while the file is
// the one that was scanned. The scan notes its identity; every later pass
// compares it after opening the file and again after its last read, so that
// an edit while the prompt waits, or during a pass, is caught.
#pragma once

#include "asc/text_file.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Notes the open file, as it was opened, as the one the directory is
// scanned from.
void note_scanned_file(const TextFile& file, ObjectDirectory& dir);

// Whether the file was the scanned one when it was opened (true too for a
// directory that no scan has filled): the check right after an opening.
bool opened_scanned_file(const TextFile& file, const ObjectDirectory& dir);

// Whether the open file is the scanned one (true too for a directory that
// no scan has filled), changing nothing: safe on several threads at once.
bool is_scanned_file(const TextFile& file, const ObjectDirectory& dir);

// Whether the open file is still the scanned one (true too for a directory
// that no scan has filled). When it is not, the directory's
// scanned_file_changed is set and the answer is false.
bool still_scanned_file(const TextFile& file, ObjectDirectory& dir);

}  // namespace polyfold
