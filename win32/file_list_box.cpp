/*
 * Makes a list box show files that can be dropped on it, marked with a conversion's outcome and
 * explained by tips. The subclass procedure sees the control's messages first and reports drops,
 * hovering and the Delete key through the callbacks in events_. set_lines fills the control and
 * lines_ together, so that one index means the same line in both; marks, icons and tips come from
 * lines_, while the shown text is read back from the control. draw is for the owner's WM_DRAWITEM,
 * which the system sends to the parent and not to the list box.
 */
#include "win32/file_list_box.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>

#include "win32/utf16_text.h"

namespace tavrine::win32 {

namespace {

// Together with the procedure's address this names the subclass, so adding and removing must use
// the same value.
constexpr UINT_PTR kSubclassId = 1;

// How an outcome shows: the first line of its mark and the name of a system icon, which mark
// loads.
struct MarkStyle {
    const wchar_t* outcome;
    LPCWSTR icon;
};

// Nothing for converted and cancelled: mark then leaves the line as it is, with whatever mark it
// had before. Only clear_marks or set_lines takes a mark away.
std::optional<MarkStyle> style_of(ConvertOutcome outcome) {
    switch (outcome) {
        case ConvertOutcome::failed: return MarkStyle{L"failed", IDI_ERROR};
        case ConvertOutcome::incomplete: return MarkStyle{L"incomplete", IDI_WARNING};
        case ConvertOutcome::skipped: return MarkStyle{L"skipped (existing output)", IDI_INFORMATION};
        case ConvertOutcome::converted:
        case ConvertOutcome::cancelled: break;
    }
    return std::nullopt;
}

}  // namespace

FileListBox::FileListBox(HWND list_box, Events events) : list_(list_box), events_(std::move(events)) {
    // The control keeps this object's address, so the object must not move while the subclass is
    // in place.
    SetWindowSubclass(list_, subclass_procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    DragAcceptFiles(list_, TRUE);
    // Measures the font the control has now; a font set later needs a new measurement.
    fit_line_height();
}

FileListBox::~FileListBox() {
    // If the window went first, WM_NCDESTROY has already removed the subclass.
    if (IsWindow(list_)) RemoveWindowSubclass(list_, subclass_procedure, kSubclassId);
}

// Replaces all lines and drops their marks. A line without a path of its own gets an empty one.
// The shared index holds only while the list box keeps the order of adding, so it must not sort.
void FileListBox::set_lines(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& paths) {
    // Drawing is off while the list fills, so it does not repaint for every line; turning it on
    // again paints nothing by itself, hence the InvalidateRect at the end.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    lines_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].c_str()));
        lines_.push_back({i < paths.size() ? paths[i] : std::wstring(), nullptr, {}});
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

int FileListBox::count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }

std::wstring FileListBox::line(int index) const {
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    // The length leaves out the ending NUL, but LB_GETTEXT writes it, so the buffer needs one
    // more; the resize cuts it off again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

void FileListBox::mark(int index, ConvertOutcome outcome, const std::vector<std::string>& messages) {
    const std::optional<MarkStyle> style = style_of(outcome);
    if (!style || index < 0 || static_cast<size_t>(index) >= lines_.size()) return;
    Line& line = lines_[static_cast<size_t>(index)];
    // A system icon loaded this way is shared, so nothing here has to destroy it.
    line.icon = LoadIconW(nullptr, style->icon);
    line.mark = style->outcome;
    // A failed line with one message reads "failed", a line break, then the message. The
    // assignment above has replaced any earlier mark.
    for (const std::string& message : messages) line.mark += L"\r\n" + wide_from_utf8(message);
    RECT area{};
    // Only this line is painted again.
    if (SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area)) != LB_ERR) {
        InvalidateRect(list_, &area, TRUE);
    }
}

void FileListBox::clear_marks() {
    for (Line& line : lines_) {
        line.icon = nullptr;
        line.mark.clear();
    }
    InvalidateRect(list_, nullptr, TRUE);
}

std::wstring FileListBox::mark_text(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return {};
    return lines_[static_cast<size_t>(index)].mark;
}

// An index of -1, which line_at gives for a point outside the lines, answers an empty text.
std::wstring FileListBox::tip(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return {};
    const Line& line = lines_[static_cast<size_t>(index)];
    return line.mark.empty() ? line.path : line.path + L"\r\n" + line.mark;
}

bool FileListBox::has_icon(int index) const {
    return index >= 0 && static_cast<size_t>(index) < lines_.size() && lines_[static_cast<size_t>(index)].icon != nullptr;
}

std::wstring FileListBox::tip_under_mouse() const {
    POINT mouse{};
    if (!GetCursorPos(&mouse) || !ScreenToClient(list_, &mouse)) return {};
    // line_at takes the position packed as a mouse message carries it.
    return tip(line_at(MAKELPARAM(mouse.x, mouse.y)));
}

// A marked line starts with its icon, a square as high as the line.
void FileListBox::draw(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    RECT area = item.rcItem;
    // The system asks for item -1 when the list is empty, so that the focus can still be shown.
    if (item.itemID == static_cast<UINT>(-1)) {
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
        return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // Painting the whole line first removes an old icon or text before the new ones are drawn.
    FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT text_area = area;
    text_area.left += 2;
    const int index = static_cast<int>(item.itemID);
    if (has_icon(index)) {
        const int side = std::max<int>(area.bottom - area.top - 2, 1);
        DrawIconEx(dc, area.left + 1, area.top + 1, lines_[static_cast<size_t>(index)].icon, side, side, 0, nullptr,
                   DI_NORMAL);
        text_area.left += side + 2;
    }
    const std::wstring text = line(index);
    const int previous_mode = SetBkMode(dc, TRANSPARENT);
    // Disabled wins over selected for the text, though the background still shows the selection.
    const COLORREF previous_colour =
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_area,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The device context belongs to the caller, so its colour and mode go back as they were.
    SetTextColor(dc, previous_colour);
    SetBkMode(dc, previous_mode);
    // Comes last, since the fill would cover it.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

void FileListBox::fit_line_height() const {
    const HDC dc = GetDC(list_);
    if (dc == nullptr) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
    // A fresh device context has the system's default font, so the control's own must be selected
    // before measuring, and taken out again before the release.
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(list_, dc);
    // The icon is drawn one pixel inside the line: at 96 dots per inch the
    // 8-point font's 13 pixels give an icon of 16.
    const int height = std::max<int>(metrics.tmHeight + 2, GetSystemMetrics(SM_CYSMICON) + 2);
    // When all lines share one height, index 0 sets it for the whole list.
    SendMessageW(list_, LB_SETITEMHEIGHT, 0, height);
}

int FileListBox::line_at(LPARAM client_position) const {
    const LRESULT found = SendMessageW(list_, LB_ITEMFROMPOINT, 0, client_position);
    // The high word is set when the point lies outside every line.
    if (HIWORD(found) != 0) return -1;
    return static_cast<int>(LOWORD(found));
}

void FileListBox::follow_mouse(LPARAM position) {
    const int hovered = line_at(position);
    // Mouse moves within one line end here, so the callback runs only when the line changes, which
    // includes leaving the lines for the empty space (-1).
    if (hovered == hovered_) return;
    hovered_ = hovered;
    // The callback gets no index; tip_under_mouse can answer for the line. Callbacks may be left
    // unset, so each is tested before its call.
    if (events_.hovered) events_.hovered();
}

// Drawn over the empty list, in the colour of disabled text: it is no line.
void FileListBox::paint_hint() const {
    const HDC dc = GetDC(list_);
    if (dc == nullptr) return;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT client{};
    GetClientRect(list_, &client);
    InflateRect(&client, -6, 0);
    RECT text = client;
    // This pass draws nothing: it wraps the text to the width and stores the size it needs in the
    // rectangle. That may narrow the rectangle, so left and right are set again below.
    DrawTextW(dc, kDropHint, -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    const int height = text.bottom - text.top;
    text.left = client.left;
    text.right = client.right;
    // A hint 30 high in a client area of 100 starts at 35.
    text.top = client.top + (client.bottom - client.top - height) / 2;
    text.bottom = text.top + height;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, kDropHint, -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(list_, dc);
}

void FileListBox::take_drop(HDROP drop) {
    std::vector<std::string> paths;
    // This index asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call answers the length, again without the NUL.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(copied);
        if (!path.empty()) paths.push_back(utf8_from_wide(path));
    }
    // Frees the drop's memory, so it must follow the last query; the callback works on copies.
    DragFinish(drop);
    if (events_.dropped) events_.dropped(std::move(paths));
}

LRESULT CALLBACK FileListBox::subclass_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                 DWORD_PTR self) {
    // The pointer the constructor registered. The cases that return keep their message from the
    // list box; those that break pass it on.
    auto& box = *reinterpret_cast<FileListBox*>(self);
    switch (message) {
        case WM_DROPFILES:
            box.take_drop(reinterpret_cast<HDROP>(wparam));
            return 0;
        case WM_MOUSEMOVE:
            box.follow_mouse(lparam);
            break;
        case WM_KEYDOWN:
            // Without a callback the key goes on to the list box.
            if (wparam == VK_DELETE && box.events_.delete_pressed) {
                box.events_.delete_pressed();
                return 0;
            }
            break;
        case WM_PAINT:
            if (box.count() == 0) {
                // The list box paints first, because its background would wipe out the hint.
                const LRESULT painted = DefSubclassProc(window, message, wparam, lparam);
                box.paint_hint();
                return painted;
            }
            break;
        case WM_SIZE:
            // The hint is centred: a new size moves it.
            if (box.count() == 0) InvalidateRect(window, nullptr, TRUE);
            break;
        case WM_NCDESTROY:
            // The window is going while the object may live on, so the subclass is removed here;
            // the message still goes on to the remaining procedures.
            RemoveWindowSubclass(window, subclass_procedure, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace tavrine::win32
