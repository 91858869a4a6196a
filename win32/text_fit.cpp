#include "win32/text_fit.h"

#include <algorithm>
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

namespace tavrine::win32 {

namespace {

int widest_line(HDC dc, HFONT font, std::wstring_view lines) {
    const HGDIOBJ previous = SelectObject(dc, font);
    int widest = 0;
    for (size_t at = 0; at <= lines.size();) {
        const size_t end = std::min(lines.find(L'\n', at), lines.size());
        std::wstring_view line = lines.substr(at, end - at);
        if (line.ends_with(L'\r')) line.remove_suffix(1);
        SIZE extent{};
        GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &extent);
        widest = std::max<int>(widest, extent.cx);
        at = end + 1;
    }
    SelectObject(dc, previous);
    return widest;
}

}  // namespace

HFONT font_to_fit(HWND control, std::wstring_view lines) {
    const auto own = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    if (own == nullptr || GetObjectW(own, sizeof face, &face) == 0) return nullptr;
    RECT area{};
    SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const int room = area.right - area.left;
    const HDC dc = GetDC(control);
    if (dc == nullptr) return nullptr;
    HFONT fitting = nullptr;
    // Down to three quarters of the size, a step at a time; below that the
    // text is better broken than unreadable.
    const LONG height = face.lfHeight;
    for (int sixteenths = 15; sixteenths >= 12 && widest_line(dc, fitting ? fitting : own, lines) > room;
         --sixteenths) {
        if (fitting != nullptr) DeleteObject(fitting);
        face.lfHeight = MulDiv(height, sixteenths, 16);
        fitting = CreateFontIndirectW(&face);
        if (fitting == nullptr) break;
    }
    ReleaseDC(control, dc);
    return fitting;
}

}  // namespace tavrine::win32
