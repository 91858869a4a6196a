#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "tavrine/convert.h"

namespace tavrine::win32 {

// The dialog's owner-drawn list of input files, a line per entry, and each
// line's tip the entry's whole path. After a run, the line of a file that
// failed, ended early or was skipped carries an icon (error, warning,
// information) and its tip also the outcome and the file's messages, until
// the lines change or the next run starts. While it is empty it asks for
// files to be dropped on it.
class FileListBox {
public:
    // What the list hears from the user; each may be empty.
    struct Events {
        std::function<void(std::vector<std::string>)> dropped;  // files and folders, UTF-8 paths
        std::function<void()> hovered;                          // the mouse moved onto another line
        std::function<void()> delete_pressed;                   // the Delete key
    };
    static constexpr const wchar_t* kDropHint = L"Drop LAS and KVR files or folders here";

    // Takes over `list_box`'s drawing, drops and Delete key.
    FileListBox(HWND list_box, Events events);
    ~FileListBox();
    FileListBox(const FileListBox&) = delete;
    FileListBox& operator=(const FileListBox&) = delete;

    HWND window() const { return list_; }
    // The lines, as shown, and their paths; the marks go.
    void set_lines(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& paths);
    int count() const;
    std::wstring line(int index) const;

    // Marks line `index` with the file's end, when it is one to mark.
    void mark(int index, ConvertOutcome outcome, const std::vector<std::string>& messages);
    void clear_marks();
    // The line's mark: its outcome as the summary counts it ("failed",
    // "incomplete", "skipped (existing output)") and its messages, a line
    // each; empty for an unmarked line.
    std::wstring mark_text(int index) const;
    // The line's tip: its path, then its mark on the lines below.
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

    void paint_hint() const;

    struct Line {
        std::wstring path;
        HICON icon = nullptr;  // the system's shared icon; none: unmarked
        std::wstring mark;
    };

    HWND list_;
    Events events_;
    std::vector<Line> lines_;  // one per line of the list box
    int hovered_ = -1;
};

}  // namespace tavrine::win32
