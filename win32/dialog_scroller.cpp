/*
 * Scrolls a dialog by moving its child controls, and keeps the window's two scroll bars in step
 * with them. scroll and reveal work out a position, hold it within what farthest allows and hand
 * it to scroll_to, which alone moves the controls and writes offset_; wheel goes through scroll.
 * farthest reads the range and page that update_bars stored in the bars, so these methods count on
 * its having run for the present client area.
 */
#include "win32/dialog_scroller.h"

#include <algorithm>
#include <cstdlib>

#include "win32/window_fit.h"

namespace tavrine::win32 {

namespace {

// The system's scroll calls fail unless cbSize holds the structure's size.
SCROLLINFO scroll_info(UINT mask) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

// The most a bar's position can be: the layout's part the client area
// cannot show.
int farthest(HWND window, int bar) {
    SCROLLINFO info = scroll_info(SIF_RANGE | SIF_PAGE);
    if (!GetScrollInfo(window, bar, &info)) return 0;
    // nMax is the last position that belongs to the layout, hence the 1: a layout of 500 has nMax
    // 499, and with a page of 300 the farthest position is 499 + 1 - 300 = 200.
    return std::max(0, info.nMax + 1 - static_cast<int>(info.nPage));
}

// A layout of 0 hides the bar.
void set_bar(HWND window, int bar, int layout, int page, int position) {
    SCROLLINFO info = scroll_info(SIF_RANGE | SIF_PAGE | SIF_POS);
    info.nMin = 0;
    // A layout of 0 gives nMax 0 with a page of at least 1, so farthest answers 0 for a hidden
    // bar.
    info.nMax = std::max(layout - 1, 0);
    info.nPage = static_cast<UINT>(std::max(page, 1));
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);
    ShowScrollBar(window, bar, layout > page);
}

// How far to scroll one way for [start, end) to lie within [0, size): the
// end into sight, then the start, which wins when both cannot be.
int shift_into_sight(LONG start, LONG end, LONG size) {
    // With a size of 300, [250, 350) gives 50 and [-20, 10) gives -20. [50, 400) is too long: its
    // end asks for 100, which would put the start at -50, so the answer is 50.
    const LONG shift = end > size ? end - size : 0;
    return static_cast<int>(start - shift < 0 ? start : shift);
}

}  // namespace

// The size stays in dialog units; layout_pixels converts it at each use, so no pixel size goes
// stale when the font or scale changes.
DialogScroller::DialogScroller(HWND dialog, SIZE layout_units) : dialog_(dialog), layout_units_(layout_units) {}

SIZE DialogScroller::layout_pixels() const {
    RECT area{0, 0, layout_units_.cx, layout_units_.cy};
    // Works only on a window made by the dialog manager, whose font sets the units.
    MapDialogRect(dialog_, &area);
    return {area.right, area.bottom};
}

void DialogScroller::fit_to_monitor() {
    const SIZE layout = layout_pixels();
    RECT wanted{0, 0, layout.cx, layout.cy};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog_, GWL_STYLE)) & ~DWORD{WS_HSCROLL | WS_VSCROLL};
    const auto extended = static_cast<DWORD>(GetWindowLongPtrW(dialog_, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&wanted, style, FALSE, extended, GetDpiForWindow(dialog_));
    RECT window{};
    GetWindowRect(dialog_, &window);
    // The left top corner stays where it is; only fitted_window may change it.
    window.right = window.left + (wanted.right - wanted.left);
    window.bottom = window.top + (wanted.bottom - wanted.top);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        window = fitted_window(window, monitor.rcWork);
    }
    SetWindowPos(dialog_, nullptr, window.left, window.top, window.right - window.left, window.bottom - window.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Called outright because SetWindowPos sends no WM_SIZE when the size stays the same.
    update_bars();
}

// Showing a bar takes room from the client area and resizes it once more,
// which comes back here: the bars are reckoned for the area without them.
void DialogScroller::update_bars() {
    // ShowScrollBar sends WM_SIZE before it returns, so the nested call must end here or the two
    // would go on calling each other.
    if (updating_) return;
    updating_ = true;
    const SIZE layout = layout_pixels();
    const UINT dpi = GetDpiForWindow(dialog_);
    const SIZE bars{GetSystemMetricsForDpi(SM_CXVSCROLL, dpi), GetSystemMetricsForDpi(SM_CYHSCROLL, dpi)};
    RECT client{};
    GetClientRect(dialog_, &client);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog_, GWL_STYLE));
    // The client area leaves out a bar that is showing, so its width or height is added back.
    // Without this the answer would depend on which bars the last call left.
    const SIZE area{client.right + ((style & WS_VSCROLL) ? bars.cx : 0),
                    client.bottom + ((style & WS_HSCROLL) ? bars.cy : 0)};
    const ScrollBars needed = scroll_bars_for(layout, area, bars);
    // Each as far as its page leaves to scroll: a larger client area brings
    // the controls back as far as it needs.
    const int x = needed.across ? std::min<int>(offset_.x, layout.cx - needed.page.cx) : 0;
    // With a layout 500 high scrolled to 200, a page that grows from 300 to 400 leaves only 100 to
    // scroll, so the controls come back down by 100.
    const int y = needed.down ? std::min<int>(offset_.y, layout.cy - needed.page.cy) : 0;
    // Comes before the bars get their new range: the position scroll_to sets is held to the old
    // one, and set_bar then writes the final position.
    scroll_to(x, y);
    set_bar(dialog_, SB_HORZ, needed.across ? layout.cx : 0, needed.page.cx, x);
    set_bar(dialog_, SB_VERT, needed.down ? layout.cy : 0, needed.page.cy, y);
    updating_ = false;
}

void DialogScroller::scroll(int bar, WPARAM request) {
    SCROLLINFO info = scroll_info(SIF_ALL);
    if (!GetScrollInfo(dialog_, bar, &info)) return;
    RECT step{0, 0, 8, 8};  // a line: about a line of text
    MapDialogRect(dialog_, &step);
    const int line = bar == SB_HORZ ? step.right : step.bottom;
    // A page is never less than a line, so a very small client area still moves by a useful step.
    const int page = std::max<int>(static_cast<int>(info.nPage), line);
    int position = info.nPos;
    switch (LOWORD(request)) {
        case SB_LINEUP: position -= line; break;
        case SB_LINEDOWN: position += line; break;
        case SB_PAGEUP: position -= page; break;
        case SB_PAGEDOWN: position += page; break;
        case SB_THUMBTRACK:
        // The message carries only 16 bits of the thumb's position; nTrackPos has all of it.
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = 0; break;
        // nMax lies beyond the farthest position, and the clamp below brings it back.
        case SB_BOTTOM: position = info.nMax; break;
        // Other requests, such as SB_ENDSCROLL, move nothing.
        default: return;
    }
    position = std::clamp(position, 0, farthest(dialog_, bar));
    if (bar == SB_HORZ) {
        scroll_to(position, offset_.y);
    } else {
        scroll_to(offset_.x, position);
    }
}

void DialogScroller::wheel(int delta) {
    const int bar = farthest(dialog_, SB_VERT) > 0 ? SB_VERT : SB_HORZ;
    // Turning the wheel away from the user gives a positive delta and scrolls up: 120 becomes -3,
    // three lines up.
    const int lines = -delta * 3 / WHEEL_DELTA;
    for (int i = 0; i < std::abs(lines); ++i) scroll(bar, lines < 0 ? SB_LINEUP : SB_LINEDOWN);
}

void DialogScroller::reveal(HWND control) {
    while (control != nullptr && GetParent(control) != dialog_) control = GetParent(control);
    // The climb ran out of parents: the control is not in this dialog.
    if (control == nullptr) return;
    RECT area{};
    GetWindowRect(control, &area);
    // The rectangle is passed as two points, from screen to client coordinates.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&area), 2);
    RECT client{};
    GetClientRect(dialog_, &client);
    // The control's place already includes the present scrolling, so the shift is added to the
    // offset.
    const int x = offset_.x + shift_into_sight(area.left, area.right, client.right);
    const int y = offset_.y + shift_into_sight(area.top, area.bottom, client.bottom);
    scroll_to(std::clamp(x, 0, farthest(dialog_, SB_HORZ)), std::clamp(y, 0, farthest(dialog_, SB_VERT)));
}

// The controls move themselves: a hidden window scrolls no children.
void DialogScroller::scroll_to(int x, int y) {
    // Controls move against the offset: going from 0 to 50 gives -50. The move starts from where
    // each control is now, so offset_ must match their places. The range is not checked here;
    // callers pass a position they have already limited.
    const int dx = offset_.x - x, dy = offset_.y - y;
    if (dx == 0 && dy == 0) return;
    offset_ = {x, y};
    SetScrollPos(dialog_, SB_HORZ, x, TRUE);
    SetScrollPos(dialog_, SB_VERT, y, TRUE);
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT area{};
        GetWindowRect(child, &area);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&area), 2);
        SetWindowPos(child, nullptr, area.left + dx, area.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // The moves above draw nothing, so one redraw at the end covers them all.
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace tavrine::win32
