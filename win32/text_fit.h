#pragma once

#include <windows.h>

#include <string_view>

namespace tavrine::win32 {

// The layout's widths were measured in a narrower face than some systems
// put in its place (Wine's Tahoma for "MS Shell Dlg"): a label, radio
// button or check box whose text its font would cut or wrap grows to the
// right, into the free space the layout leaves beside each of them, as the
// Qt dialog's do. `check_mark`: the control draws a box or a circle before
// its text.
void widen_to_fit(HWND control, bool check_mark);

// A font for `control` in which the longest of `lines` fits its width:
// its own font when that one does, else the same face a little smaller, as
// the Qt dialog's information box takes 7.5 points for texts broken for
// 8. Null when its own will do; the caller owns what is returned.
HFONT font_to_fit(HWND control, std::wstring_view lines);

}  // namespace tavrine::win32
