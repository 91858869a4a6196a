#pragma once

#include <windows.h>

namespace tavrine::win32 {

// Where a window goes on a monitor whose work area (the screen less the
// task bar) is `work_area`: where it is when it lies inside; else moved
// into the area, and cut to the area's size when it is larger (the dialog
// then scrolls what it cannot show). A window of 700 by 400 at (500, 0) on
// an area of 800 by 560 moves to (100, 0); one of 1300 by 700 on an area of
// 1024 by 728 becomes 1024 by 700 at the area's left.
RECT fitted_window(RECT window, RECT work_area);

// The scroll bars a layout of `layout` pixels needs in a client area of
// `area` without bars, when a vertical bar takes `bars.cx` of its width and
// a horizontal one `bars.cy` of its height; `page` is what the client area
// shows with them. One bar can make the other needed: a layout of 750 by
// 325 in 560 by 335 with bars of 17 needs only the horizontal one (335 - 17
// still holds 325), in 560 by 330 both.
struct ScrollBars {
    bool across = false;  // a horizontal bar
    bool down = false;    // a vertical bar
    SIZE page{};
};
ScrollBars scroll_bars_for(SIZE layout, SIZE area, SIZE bars);

}  // namespace tavrine::win32
