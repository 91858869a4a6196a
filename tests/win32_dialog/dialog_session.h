#pragma once

// Drives the real dialog in the test's own thread: controls are reached by
// their numbers, clicked and keyed through the messages the system sends
// for a click or a key, and the dialog manager sees every message, as in
// the program's loop. Every wait is for a message that brings the awaited
// change; its bound only keeps a broken build from hanging.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tavrine/convert.h"
#include "tavrine/input_list.h"
#include "win32/main_dialog.h"

namespace tavrine::win32::test {

// Handles every message queued now.
void pump(HWND dialog);
// Handles messages as they come until `done` holds; false when none came
// for a minute, which a working build never leaves.
bool pump_until(HWND dialog, const std::function<bool()>& done);

struct Session {
    ConvertOptions options;
    InputList list;
    MainDialog dialog{options, list};
    std::vector<std::string> chosen;  // what the stand-in file dialog answers
    int browse_count = 0;
    std::string folder;                         // what the stand-in folder picker answers; empty: cancelled
    std::vector<std::wstring> folder_captions;  // what it was asked, in turn
    std::vector<std::string> opened;            // the folders the stand-in Explorer was asked to show
    bool opens = true;                          // whether it can
    // The dialog's clock, which stands still unless a test moves it.
    std::chrono::steady_clock::time_point now{};

    // Shown or not: the dialog manager needs no visible window, and Wine
    // without a window manager spends two seconds on each one it shows.
    explicit Session(bool shown = false);

    HWND window() const { return dialog.window(); }
    HWND control(int id) const { return GetDlgItem(dialog.window(), id); }
    std::wstring text(int id) const;
    std::string info() const;    // the information box, as UTF-8
    std::string status() const;  // the status line, as UTF-8
    bool checked(int id) const { return IsDlgButtonChecked(dialog.window(), id) == BST_CHECKED; }
    bool enabled(int id) const { return IsWindowEnabled(control(id)) != 0; }
    std::vector<std::string> lines() const;  // the list's lines, as UTF-8

    // A click as the mouse makes it: pressed and released over the control.
    void click(int id);
    // A click on a list line, with Ctrl held or not.
    void click_line(int line, bool with_control);
    // A key pressed and released with the keyboard focus on `target`.
    void key(HWND target, UINT key);
    void browse(std::vector<std::string> paths);
    // "folder ..." clicked, the stand-in picker answering `chosen` (empty: cancelled).
    void choose_output_folder(std::string chosen);
    // Files dropped on the list, as a file manager drops them.
    void drop(const std::vector<std::wstring>& paths);
    bool wait_for_run_end();
    void unzip_and_wait();
};

// Runs `inspect` on the first window of this caption that a modal loop of
// the thread shows, from inside that loop, then closes it with its button
// `closing` ("OK" unless told).
class ModalInspector {
public:
    ModalInspector(std::wstring caption, std::function<void(HWND)> inspect, int closing = IDOK);
    ~ModalInspector();
    bool seen() const { return seen_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    std::wstring caption_;
    std::function<void(HWND)> inspect_;
    int closing_;
    UINT_PTR timer_ = 0;
    bool seen_ = false;
};

// UTF-8 of a window's text.
std::string window_text(HWND window);

}  // namespace tavrine::win32::test
