#include "win32/tool_tips.h"

#include <commctrl.h>

namespace tavrine::win32 {

ToolTips::ToolTips(HWND dialog)
    : dialog_(dialog),
      tip_(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                           GetModuleHandleW(nullptr), nullptr)) {
    // A maximum width makes the tip break its text at the line ends it holds
    // (a file's messages, a line each); this one is wide enough never to
    // break a line of its own.
    if (tip_ != nullptr) SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 4096);
}

ToolTips::~ToolTips() {
    if (tip_ != nullptr && IsWindow(tip_)) DestroyWindow(tip_);
}

void ToolTips::add(HWND control, std::function<std::wstring()> text) {
    if (tip_ == nullptr) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tools_.push_back({control, std::move(text)});
}

bool ToolTips::answer(NMHDR& header) {
    if (header.hwndFrom != tip_ || header.code != TTN_GETDISPINFOW) return false;
    // The header is the first member of the request the tip sent.
    auto& request = *reinterpret_cast<NMTTDISPINFOW*>(&header);
    answered_.clear();
    for (const Tool& tool : tools_) {
        if (reinterpret_cast<UINT_PTR>(tool.control) == header.idFrom) answered_ = tool.text();
    }
    request.lpszText = answered_.data();
    request.szText[0] = L'\0';
    request.hinst = nullptr;
    return true;
}

void ToolTips::pop() const {
    if (tip_ != nullptr) SendMessageW(tip_, TTM_POP, 0, 0);
}

}  // namespace tavrine::win32
