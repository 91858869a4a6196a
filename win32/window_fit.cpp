/*
 * Fits a window into a work area and decides which scroll bars it needs, by arithmetic alone.
 */
#include "win32/window_fit.h"

#include <algorithm>

namespace tavrine::win32 {

namespace {

// One direction: the start and length of the window within [low, high).
void fit(LONG& start, LONG& end, LONG low, LONG high) {
    // Cutting the length first keeps the upper bound below from falling under low, as std::clamp
    // requires.
    const LONG length = std::min(end - start, high - low);
    start = std::clamp(start, low, high - length);
    end = start + length;
}

}  // namespace

RECT fitted_window(RECT window, RECT work_area) {
    fit(window.left, window.right, work_area.left, work_area.right);
    fit(window.top, window.bottom, work_area.top, work_area.bottom);
    return window;
}

ScrollBars scroll_bars_for(SIZE layout, SIZE area, SIZE bars) {
    ScrollBars result;
    result.across = layout.cx > area.cx;
    result.down = layout.cy > area.cy || (result.across && layout.cy > area.cy - bars.cy);
    // 550 by 400 in 560 by 335 with bars of 17 first needs only the vertical bar; that leaves 543
    // of width, so both.
    result.across = result.across || (result.down && layout.cx > area.cx - bars.cx);
    result.page = {area.cx - (result.down ? bars.cx : 0), area.cy - (result.across ? bars.cy : 0)};
    return result;
}

}  // namespace tavrine::win32
