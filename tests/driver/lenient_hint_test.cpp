// The line that points a rejected file to --lenient.
#include <gtest/gtest.h>

#include <string>

#include "driver/error_lines.h"

namespace polyfold {
namespace {

TEST(LenientHint, SaysWhatTheLenientScanWouldTake) {
    struct Case {
        int objects;
        bool apart;
        const char* spelled_otherwise;
        const char* hint;
    };
    const Case cases[] = {
        {0, false, "", ""},
        {1, true, "", "It holds 1 named object apart from its Tri-mesh line; try --lenient."},
        {4, true, "", "It holds 4 named objects apart from their Tri-mesh lines; try --lenient."},
        {2, false,
         "Named Object:", "It holds 2 named objects spelled \"Named Object:\"; try --lenient."},
        {3, true, "TRI-MESH",
         "It holds 3 named objects spelled or spaced otherwise; try --lenient."},
    };
    for (const Case& c : cases) {
        const LenientFinding finding{c.objects, c.apart, c.spelled_otherwise};
        EXPECT_EQ(lenient_hint(finding), c.hint);
    }
}

}  // namespace
}  // namespace polyfold
