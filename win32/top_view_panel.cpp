/*
 * Asks a worker for a picture of the selected file and paints either the resulting bitmap or a
 * short text. A request number ties the steps together: show_file() stores it, take() accepts only
 * the picture that bears it, and clear() sets it to 0. Changes to what is shown invalidate the
 * control, and draw() later paints from the stored state.
 */
#include "win32/top_view_panel.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "tavrine/paths.h"
#include "tavrine/printable_text.h"
#include "win32/utf16_text.h"

namespace tavrine::win32 {

namespace {

constexpr const wchar_t* kWaiting = L"...";
constexpr const wchar_t* kNoPicture = L"no picture";

// The lower bound keeps a collapsed control from asking for a picture of no pixels: a width of 0
// becomes 1.
uint32_t pixels_between(LONG low, LONG high) {
    return static_cast<uint32_t>(std::clamp<LONG>(high - low, 1, static_cast<LONG>(kLargestTopView)));
}

}  // namespace

TopViewPanel::TopViewPanel(HWND control, std::function<void()> notify)
    : control_(control), tip_(kTip), worker_(std::move(notify)) {}

void TopViewPanel::show_file(const std::string& path) {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no regular file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path_from_name(path), error)) {
        clear(kNoPicture);
        return;
    }
    RECT area{};
    GetClientRect(control_, &area);
    request_ = worker_.request(path, pixels_between(area.left, area.right), pixels_between(area.top, area.bottom));
    show(kWaiting, kTip);
}

void TopViewPanel::clear(const std::wstring& text) {
    worker_.cancel();
    request_ = 0;
    show(text, kTip);
}

void TopViewPanel::take() {
    std::optional<TopViewWorker::Picture> picture = worker_.take();
    // A picture asked for before the latest selection bears another number, so it is dropped and
    // the wait goes on.
    if (!picture || picture->request != request_) return;
    request_ = 0;
    const std::wstring message = wide_from_utf8(printable_text(picture->message));
    view_ = std::move(picture->view);
    bitmap_ = top_view_bitmap(view_, GetSysColor(COLOR_3DFACE));
    if (!bitmap_) {
        show(kNoPicture, message);
        return;
    }
    text_.clear();
    tip_ = message.empty() ? std::wstring(kTip) : std::wstring(kTip) + L"\r\n" + message;
    InvalidateRect(control_, nullptr, TRUE);
}

void TopViewPanel::refresh_colours() {
    // A word needs no new blending, since draw() reads the system colours at each painting.
    if (!bitmap_) return;
    bitmap_ = top_view_bitmap(view_, GetSysColor(COLOR_3DFACE));
    InvalidateRect(control_, nullptr, TRUE);
}

void TopViewPanel::show(std::wstring text, std::wstring tip) {
    // draw() prefers a bitmap whenever one is held, so it must go before the text can show.
    bitmap_.reset();
    view_ = {};
    text_ = std::move(text);
    tip_ = std::move(tip);
    InvalidateRect(control_, nullptr, TRUE);
}

// The picture is as large as the control was when it was asked for; in a
// control that has changed size since, it stays centred.
void TopViewPanel::draw(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    RECT area = item.rcItem;
    FillRect(dc, &area, GetSysColorBrush(COLOR_3DFACE));
    if (bitmap_) {
        BITMAP shape{};
        GetObjectW(bitmap_.get(), sizeof shape, &shape);
        const HDC source = CreateCompatibleDC(dc);
        if (source == nullptr) return;
        const HGDIOBJ previous = SelectObject(source, bitmap_.get());
        // A bitmap 180 wide in an area 200 wide starts 10 pixels in; a wider one starts left of
        // the area.
        BitBlt(dc, area.left + (area.right - area.left - shape.bmWidth) / 2,
               area.top + (area.bottom - area.top - shape.bmHeight) / 2, shape.bmWidth, shape.bmHeight, source, 0, 0,
               SRCCOPY);
        // GDI does not delete a bitmap while a DC holds it, so bitmap_ is taken out before the DC
        // goes.
        SelectObject(source, previous);
        DeleteDC(source);
        return;
    }
    if (text_.empty()) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control_, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (previous != nullptr) SelectObject(dc, previous);
}

}  // namespace tavrine::win32
