// What the lenient reading of a scene's header lines finds (the words
// "Named object" and "Tri-mesh" in any case, empty lines between a header
// line and its Tri-mesh line, a header line that is another header line's
// candidate taken as a header of its own), for the line that points a
// strictly read scene to --lenient.
#pragma once

#include <cstdint>
#include <string>

namespace polyfold {

struct LenientFinding {
    // Every Tri-mesh object the lenient reading finds.
    std::uint64_t objects = 0;
    // Why the strict reading passes over the ones it does not take (each
    // of them has at least one of these):
    bool apart = false;             // empty lines stand between its two lines
    std::string spelled_otherwise;  // the first mark written in another case
                                    // ("Named Object:", "TRI-MESH"), or empty
    bool behind_header = false;     // its header line comes right behind a header
                                    // line, whose Tri-mesh line it is strictly
    bool operator==(const LenientFinding&) const = default;
};

}  // namespace polyfold
