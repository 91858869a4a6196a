#include "win32/text_fit.h"

#include <string>

namespace tavrine::win32 {

namespace {

// The text as drawn: "&&" shows one '&', a single '&' none.
std::wstring drawn_text(HWND control) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    std::wstring drawn;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        drawn += text[i];
    }
    return drawn;
}

}  // namespace

void widen_to_fit(HWND control, bool check_mark) {
    const HDC dc = GetDC(control);
    if (dc == nullptr) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    const std::wstring text = drawn_text(control);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(control, dc);

    // The mark, the gap the control leaves after it, and a pixel of slack
    // for the focus rectangle around the text.
    int needed = extent.cx + 2;
    if (check_mark) needed += GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    RECT area{};
    GetWindowRect(control, &area);
    if (area.right - area.left >= needed) return;
    SetWindowPos(control, nullptr, 0, 0, needed, area.bottom - area.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tavrine::win32
