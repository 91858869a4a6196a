#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrine::win32 {

// The dialog's tooltips: one tooltip window whose tools are controls of the
// dialog, each asked for its text whenever its tip is about to show, so that
// a tip always says what the control holds now. An empty text shows none.
class ToolTips {
public:
    explicit ToolTips(HWND dialog);
    ~ToolTips();
    ToolTips(const ToolTips&) = delete;
    ToolTips& operator=(const ToolTips&) = delete;

    void add(HWND control, std::function<std::wstring()> text);
    // The dialog's WM_NOTIFY: true when it was a tip asking for its text,
    // which is then answered.
    bool answer(NMHDR& header);
    // Hides the tip shown, so that the next one asks afresh: for a control
    // whose text depends on where the mouse is.
    void pop() const;

private:
    HWND dialog_;
    HWND tip_;
    struct Tool {
        HWND control;
        std::function<std::wstring()> text;
    };
    std::vector<Tool> tools_;
    std::wstring answered_;  // read by the tip after answer() returns
};

}  // namespace tavrine::win32
