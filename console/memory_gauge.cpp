#include "console/memory_gauge.h"

#include <ctime>
#include <string_view>

#include "base/interrupt.h"
#include "console/console.h"

namespace polyfold {

namespace {

constexpr std::int64_t kLiveFlushMs = 50;  // the gauge is sent at least this often while it moves

// Behind the number; the trailing blanks wipe out what is left of a longer one.
constexpr std::string_view kGaugeTail = " KBytes   ";

std::int64_t monotonic_ms() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The read-out at column 19 of `row`.
void draw_gauge_at(Console& c, int row, std::int64_t free_kb) {
    // The gauge moves the cursor, not the dialogue, and leaves no trace in
    // the transcript. The model writes its cells only when they are next
    // looked at, so a long phase's thousands of redraws cost little.
    if (!draw_readout(c.screen, kGaugeColumn, row, free_kb, kGaugeTail)) {
        // A screen without that row: written the ordinary way, where the cursor is.
        ++c.flow.quiet;
        c.flow.in_gauge = true;
        goto_xy(c, kGaugeColumn, row);
        highlight_on(c);
        write_number(c, free_kb);
        highlight_off(c);
        write_text(c, kGaugeTail);
        c.flow.in_gauge = false;
        --c.flow.quiet;
    }
    // Long phases redraw the gauge many thousand times without waiting for a
    // key; sending the screen now and then keeps the read-out live.
    if (c.gauge.live && ++c.gauge.draws >= 256) {
        c.gauge.draws = 0;
        if (monotonic_ms() - c.gauge.last_flush_ms >= kLiveFlushMs) {
            flush(c);
        }
    }
}

}  // namespace

void draw_memory_gauge(Console& c, std::int64_t free_kb) {
    poll_interrupt();  // the phases that move the gauge notice Ctrl-C here
    draw_gauge_at(c, kGaugeRow, free_kb);
}

ScreenRowMark mark_cursor_row(const Console& c) {
    return {.row = c.screen.row, .scrolled = c.screen.scrolled};
}

void draw_memory_gauge_on(Console& c, ScreenRowMark mark, std::int64_t free_kb) {
    poll_interrupt();
    const std::int64_t row = mark.row - (c.screen.scrolled - mark.scrolled);
    if (row >= 1) {
        draw_gauge_at(c, static_cast<int>(row), free_kb);
    }
}

void note_flush(GaugeThrottle& throttle) {
    throttle.last_flush_ms = monotonic_ms();
}

}  // namespace polyfold
