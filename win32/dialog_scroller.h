#pragma once

#include <windows.h>

namespace tavrine::win32 {

// Keeps every control of a dialog within reach when its window is smaller
// than its layout, as on a small screen at a large scale: the window's own
// scroll bars appear for what does not fit, and the controls move under
// them. The layout is the template's size in dialog units, so that it
// follows the dialog's font to every scale.
class DialogScroller {
public:
    DialogScroller(HWND dialog, SIZE layout_units);

    // The window as large as its layout, as far as the work area of its
    // monitor holds it, and inside that area.
    void fit_to_monitor();
    // The dialog's WM_SIZE: the bars for the new client area.
    void update_bars();
    // The dialog's WM_HSCROLL (SB_HORZ) or WM_VSCROLL (SB_VERT) from its own
    // bar, with the request of the message's wparam.
    void scroll(int bar, WPARAM request);
    // The dialog's WM_MOUSEWHEEL: up and down, or left and right when only
    // that way scrolls.
    void wheel(int delta);
    // Scrolls as little as brings the control (or the dialog's control
    // that holds it) into sight, its left and top edges first: for the
    // keyboard's focus.
    void reveal(HWND control);
    // Back to the layout's origin: before the system lays the controls out
    // anew for another scale, which takes their places as they are.
    void scroll_home() { scroll_to(0, 0); }

    // How far the controls are scrolled, in pixels.
    POINT offset() const { return offset_; }

private:
    SIZE layout_pixels() const;
    void scroll_to(int x, int y);

    HWND dialog_;
    SIZE layout_units_;
    POINT offset_{};
    bool updating_ = false;  // a bar shown or hidden resizes the client area again
};

}  // namespace tavrine::win32
