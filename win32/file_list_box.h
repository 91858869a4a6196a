#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "tavrine/convert.h"

namespace tavrine::win32 {

// The dialog's owner-drawn list of input files, a line per entry showing its
// file name. After a run, the line of a file that failed, ended early or was
// skipped carries an icon (error, warning, information) and, as its tip,
// the outcome and the file's messages, until the lines change or the next
// run starts. Files and folders dropped on it are handed to `on_drop`.
class FileListBox {
public:
    // Takes over `list_box`'s drawing and drops; `on_hover` hears the mouse
    // move onto another line (its tip then has another text).
    FileListBox(HWND list_box, std::function<void(std::vector<std::string>)> on_drop, std::function<void()> on_hover);
    ~FileListBox();
    FileListBox(const FileListBox&) = delete;
    FileListBox& operator=(const FileListBox&) = delete;

    HWND window() const { return list_; }
    // The lines, as shown; their marks go.
    void set_lines(const std::vector<std::wstring>& lines);
    int count() const;
    std::wstring line(int index) const;

    // Marks line `index` with the file's end, when it is one to mark.
    void mark(int index, ConvertOutcome outcome, const std::vector<std::string>& messages);
    void clear_marks();
    // The line's tip: its outcome as the summary counts it ("failed",
    // "incomplete", "skipped (existing output)") and its messages, a line
    // each; empty for an unmarked line.
    std::wstring tip(int index) const;
    // Whether the line carries an icon.
    bool has_icon(int index) const;
    // The tip of the line under the mouse.
    std::wstring tip_under_mouse() const;

    // The dialog's WM_DRAWITEM for the list.
    void draw(const DRAWITEMSTRUCT& item) const;
    // Sizes the lines for the list's font and an icon: on creation and when
    // the window moves to a monitor of another scale.
    void fit_line_height() const;

private:
    static LRESULT CALLBACK subclass_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                               UINT_PTR id, DWORD_PTR self);
    void take_drop(HDROP drop);
    void follow_mouse(LPARAM position);
    int line_at(LPARAM client_position) const;

    struct Mark {
        HICON icon = nullptr;  // the system's shared icon; none: unmarked
        std::wstring tip;
    };

    HWND list_;
    std::function<void(std::vector<std::string>)> on_drop_;
    std::function<void()> on_hover_;
    std::vector<Mark> marks_;  // one per line
    int hovered_ = -1;
};

}  // namespace tavrine::win32
