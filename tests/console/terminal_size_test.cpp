// The size a terminal reports decides between the screen and the transcript.
#include <gtest/gtest.h>

#include <optional>

#include "console/console_internal.h"

namespace polyfold {
namespace {

// The screen needs at least 80 columns and 8 rows. Both limits are pinned from each side: 80x8
// gets the screen, while 80x7 and 79x25 fall back to the transcript.
TEST(TerminalSize, ScreenOnlyWhereItsColumnsAndTheGaugeRowFit) {
    struct Case {
        const char* what;
        std::optional<TerminalSize> size;
        RendererKind renderer;
        int rows;         // the screen's rows
        int out_columns;  // the width the transcript is told
    };
    // A transcript case expects 25 rows whatever height was reported, but keeps the reported
    // width: 79x25 still yields 79 columns. An unreadable size gives width 0, just as a reported
    // width of 0 does.
    const Case cases[] = {
        {"80x25", TerminalSize{80, 25}, RendererKind::terminal, 25, 80},
        {"80x8, the gauge's row is the last", TerminalSize{80, 8}, RendererKind::terminal, 8, 80},
        {"132x50", TerminalSize{132, 50}, RendererKind::terminal, 50, 132},
        {"80x7, no gauge row", TerminalSize{80, 7}, RendererKind::transcript, 25, 80},
        {"79x25, too narrow", TerminalSize{79, 25}, RendererKind::transcript, 25, 79},
        {"80x0, no rows reported", TerminalSize{80, 0}, RendererKind::transcript, 25, 80},
        {"0x25, no columns reported", TerminalSize{0, 25}, RendererKind::transcript, 25, 0},
        {"0x0", TerminalSize{0, 0}, RendererKind::transcript, 25, 0},
        {"a size that cannot be read", std::nullopt, RendererKind::transcript, 25, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Built anew for each case, so no fitted value carries over; with out_is_terminal set
        // throughout, the size alone decides.
        ConsoleSetup setup{.out_is_terminal = true};
        fit_to_terminal(setup, k.size);
        EXPECT_EQ(setup.renderer, k.renderer);
        EXPECT_EQ(setup.rows, k.rows);
        EXPECT_EQ(setup.out_columns, k.out_columns);
    }
}

}  // namespace
}  // namespace polyfold
