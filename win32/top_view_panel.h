#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tavrine/app/top_view.h"
#include "tavrine/app/top_view_worker.h"
#include "win32/top_view_bitmap.h"

namespace tavrine::win32 {

// The selected file seen from above, north up, in an owner-drawn static
// control of the dialog: a DIB section of the control's size, or a word
// instead ("..." while the picture is on its way, "no picture" for a file
// without one). The picture is drawn on a thread of its own; the window's
// thread only asks for it, takes it when told, and paints it.
class TopViewPanel {
public:
    static constexpr const wchar_t* kTip = L"The selected file seen from above, north up";

    // `notify` is called on the picture's thread when a picture is ready:
    // it must only post to the window's thread, which then calls take().
    TopViewPanel(HWND control, std::function<void()> notify);
    TopViewPanel(const TopViewPanel&) = delete;
    TopViewPanel& operator=(const TopViewPanel&) = delete;

    // Asks for the picture of the file (a UTF-8 name) at the control's size;
    // "..." meanwhile. Only a regular file is looked at: a named pipe's
    // bytes belong to its one reader.
    void show_file(const std::string& path);
    // No picture is wanted: the one on its way stops, and `text` shows.
    void clear(const std::wstring& text = {});
    // On the window's thread, when notified: shows the picture, or why there
    // is none, if it is the one waited for.
    void take();
    // The system's colours changed: the picture is laid over the new face colour.
    void refresh_colours();

    // The dialog's WM_DRAWITEM for the control.
    void draw(const DRAWITEMSTRUCT& item) const;
    // The control's tip: what the picture is, or why there is none.
    std::wstring tip() const { return tip_; }
    // Called on the picture's thread as each picture starts (TopViewWorker::Hook).
    void set_hook(TopViewWorker::Hook hook) { worker_.set_hook(std::move(hook)); }

    bool waiting() const { return request_ != 0; }
    // The DIB section shown; null while a word shows.
    HBITMAP picture() const { return bitmap_.get(); }
    const std::wstring& text() const { return text_; }
    HWND window() const { return control_; }

private:
    void show(std::wstring text, std::wstring tip);

    HWND control_;
    uint64_t request_ = 0;  // the picture waited for; 0: none
    TopView view_;          // the one shown, kept for another face colour
    Bitmap bitmap_;
    std::wstring text_;
    std::wstring tip_;
    // Last: its thread ends before the rest goes.
    TopViewWorker worker_;
};

}  // namespace tavrine::win32
