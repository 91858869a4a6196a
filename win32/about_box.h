#pragma once

#include <windows.h>

namespace tavrine::win32 {

// Shows the about box ("About Tavrine", "Tavrine 1.0") over `owner` and
// returns once the user closes it.
void show_about_box(HWND owner);

// Its window procedure, for a test that creates the box without its loop.
INT_PTR CALLBACK about_box_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tavrine::win32
