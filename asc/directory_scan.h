// The directory of objects: one pass that finds every named Tri-mesh object
// with the vertex and face counts declared on its Tri-mesh line.
#pragma once

#include <string>

#include "asc/lenient_finding.h"
#include "asc/text_file.h"
#include "mesh/mesh_store.h"

namespace polyfold {

// Reads the open file to its end and closes it. Every Tri-mesh object goes
// into the directory's list of objects, with its whole line number, offset
// and declared counts; an entry, with the counts of its own Tri-mesh line,
// is appended for each one whose name differs from the last entry's (before
// the first entry: from the empty name). Returns whether a Tri-mesh header
// was seen. The file's identity is noted in the directory at the start and
// compared at the end (scene_identity.h).
// `lenient` takes headers as real exporters also write them: the words
// "Named object" and "Tri-mesh" in any case, empty lines between the two
// lines, and a header line right behind a header line. `threads`
// (0: as many as the file's size and the processors make
// worthwhile) scan a regular file in chunks; the result is the same, made
// in file order on the calling thread.
// The same pass reads the headers leniently too: `lenient_reading`, when
// given, gets what that reading finds (the scan's own objects when
// `lenient`), so that a strict scan can tell what it leaves out.
bool scan_directory(TextFile& file, ObjectDirectory& dir, bool lenient = false, int threads = 1,
                    LenientFinding* lenient_reading = nullptr);

}  // namespace polyfold
