#include "win32/about_box.h"

#include <string>

#include "tavrine/version.h"
#include "win32/resource_ids.h"
#include "win32/utf16_text.h"

namespace tavrine::win32 {

// The template's title names the version it was laid out for; the box
// names the library's own.
INT_PTR CALLBACK about_box_procedure(HWND window, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemTextW(window, TAVRINE_IDC_ABOUT_TITLE, wide_from_utf8(std::string("Tavrine ") + version()).c_str());
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                EndDialog(window, LOWORD(wparam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void show_about_box(HWND owner) {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVRINE_IDD_ABOUT), owner, about_box_procedure, 0);
}

}  // namespace tavrine::win32
