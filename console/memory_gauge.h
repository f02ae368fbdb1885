// The memory read-out: the free kilobytes at a fixed place of the screen,
// redrawn as records come and go, and sent now and then while a long phase
// moves it.
#pragma once

#include <cstdint>

namespace polyfold {

struct Console;

inline constexpr int kGaugeRow = 8;
inline constexpr int kGaugeColumn = 19;

// When the gauge was last sent, for a console whose renderer shows it live.
struct GaugeThrottle {
    bool live = false;               // the terminal renderer: the read-out moves as it is drawn
    unsigned draws = 0;              // redraws since the last look at the clock
    std::int64_t last_flush_ms = 0;  // monotonic time of the console's last flush
};

// The memory read-out at column 19 of row 8, leaving the cursor behind it.
void draw_memory_gauge(Console& console, std::int64_t free_kb);

// A row of the screen followed as the rows move up: the text written on
// `row` when `scrolled` was the screen's count of scrolls.
struct ScreenRowMark {
    int row = kGaugeRow;
    std::int64_t scrolled = 0;
};

// The row the cursor stands on now, to be followed.
ScreenRowMark mark_cursor_row(const Console& console);

// The read-out at column 19 of the marked row, wherever the scrolling has
// moved that row's text since, leaving the cursor behind it; nothing once
// the row has left the top of the screen. A read-out that keeps to its own
// line so never writes over the text that has scrolled under row 8.
void draw_memory_gauge_on(Console& console, ScreenRowMark mark, std::int64_t free_kb);

// Notes that the console has just sent its output.
void note_flush(GaugeThrottle& throttle);

}  // namespace polyfold
