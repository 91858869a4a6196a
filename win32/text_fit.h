#pragma once

#include <windows.h>

namespace tavrine::win32 {

// The layout's widths were measured in a narrower face than some systems
// put in its place (Wine's Tahoma for "MS Shell Dlg"): a label, radio
// button or check box whose text its font would cut or wrap grows to the
// right, into the free space the layout leaves beside each of them, as the
// Qt dialog's do. `check_mark`: the control draws a box or a circle before
// its text.
void widen_to_fit(HWND control, bool check_mark);

}  // namespace tavrine::win32
