#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/convert.h"
#include "tavrine/input_list.h"
#include "win32/dialog_scroller.h"
#include "win32/file_list_box.h"
#include "tavrine/app/background_conversion.h"
#include "tavrine/app/top_view_worker.h"
#include "win32/tool_tips.h"
#include "win32/top_view_panel.h"

namespace tavrine::win32 {

// The program's one window, a dialog made from its template: builds the
// input list, edits the options and starts the conversion run. It borrows
// the options and the list from the program and keeps no other state but
// the run in progress. Its window procedure reaches it through the window's
// GWLP_USERDATA.
//
// Beside the original table's controls: "Add folder ...", where the outputs
// go (beside their inputs, or into a folder, by the command line's -o
// rules), "Open folder" after a run, and the selected file's top view,
// drawn on a thread of its own. On a screen too small for the whole layout
// the window scrolls.
//
// The run goes on a worker thread, over copies of the options and the list;
// the worker only posts, and the window's thread takes what it posted, so
// that the window keeps answering. Meanwhile the list and the options are
// disabled and "UNZIP" reads "Cancel". Cancel, Escape or closing the window
// stop the run (closing waits for it); its unfinished output is removed.
// Each file that failed, ended early or was skipped is marked in the list.
class MainDialog {
public:
    // Asks the user for input files over the dialog; the chosen files' full
    // paths as UTF-8, none when cancelled.
    using FileChooser = std::function<std::vector<std::string>(HWND owner)>;
    // Asks the user for a folder over the dialog, with this caption; its full
    // path as UTF-8, empty when cancelled.
    using FolderChooser = std::function<std::string(HWND owner, std::wstring_view caption)>;
    // Shows a folder (a whole path, UTF-8) in Explorer; false when it cannot.
    using FolderOpener = std::function<bool(HWND owner, const std::string& folder)>;
    // Called on the run's thread with each progress report of a run started
    // afterwards (the file's place in the run, its points written, the run's
    // stop token): the tests' seam to hold a run midway.
    using ProgressHook = BackgroundConversion::ProgressHook;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    MainDialog(ConvertOptions& options, InputList& list);
    ~MainDialog();  // stops a run in progress, waits for it, and destroys the window
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Makes the window, hidden; false when the system refuses (GetLastError
    // says why).
    bool create();
    HWND window() const { return window_; }
    // Until the user closes it.
    bool is_open() const { return window_ != nullptr; }

    void set_file_chooser(FileChooser chooser) { choose_files_ = std::move(chooser); }
    // For "Add folder ..." and the output folder.
    void set_folder_chooser(FolderChooser chooser) { choose_folder_ = std::move(chooser); }
    // For "Open folder".
    void set_folder_opener(FolderOpener opener) { open_folder_ = std::move(opener); }
    void set_progress_hook(ProgressHook hook) { progress_hook_ = std::move(hook); }
    // Replaces the steady clock that times a run for its rate and time left.
    void set_clock(Clock clock) { clock_ = std::move(clock); }
    // Called on the top view's thread as each picture starts, with its stop
    // token: the tests' seam to hold the picture while the window answers.
    void set_preview_hook(TopViewWorker::Hook hook);

    // Lists the files these paths name, as the command line expands them (a
    // folder stands for its .las and .kvr files); each file once.
    void add_inputs(const std::vector<std::string>& paths);
    bool running() const { return run_ != nullptr; }
    // Stops the run in progress, if any, at its next batch of points.
    void cancel_run();
    const FileListBox& file_list() const { return *file_list_; }
    const TopViewPanel& top_view() const { return *top_view_; }
    const DialogScroller& scroller() const { return *scroller_; }
    // What "Open folder" shows: after a run, the output folder, or the
    // folder of its first output; empty before.
    const std::string& folder_to_open() const { return folder_to_open_; }

private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);
    void initialise();
    void on_command(int id, int code);
    void on_precision_clicked(int id);
    void on_parse_string_clicked(int id);
    void on_forced_format_clicked(int id);
    void on_overwrite_clicked();
    void on_line_end_clicked();
    void on_selection_changed();
    void on_browse_clicked();
    void on_add_folder_clicked();
    void on_output_clicked(int id);
    void on_open_folder_clicked();
    void on_delete_clicked();
    void on_clear_clicked();
    void on_unzip_clicked();
    void on_escape();
    void close();

    void start_run();
    void take_run_report();
    void show_report(const BackgroundConversion::Report& report);
    void show_progress(int64_t done, int64_t total);
    void end_run();
    void show_running(bool running);

    void show_info(std::string_view text);
    void show_status(std::string_view text);
    void show_output_choice(bool into_folder);
    void request_top_view();
    void refit();
    void refill_list_box();
    HWND control(int id) const { return GetDlgItem(window_, id); }
    bool checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }

    ConvertOptions& options_;  // borrowed from the program
    InputList& list_;          // borrowed from the program
    FileChooser choose_files_;
    FolderChooser choose_folder_;
    FolderOpener open_folder_;
    ProgressHook progress_hook_;
    TopViewWorker::Hook preview_hook_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };

    HWND window_ = nullptr;
    // Of the run in progress, or of the last one.
    std::chrono::steady_clock::time_point run_started_{};
    std::string status_text_;  // the run's last status line
    std::string rate_text_;    // " - 1.50M points/s, 0:04 left", once a second of the run has gone
    bool cancelled_ = false;   // the run in progress, or the last one, was asked to stop
    std::string folder_to_open_;
    struct IconDeleter {
        void operator()(HICON icon) const { DestroyIcon(icon); }
    };
    std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter> large_icon_, small_icon_;
    std::unique_ptr<ToolTips> tips_;
    std::unique_ptr<FileListBox> file_list_;
    std::unique_ptr<DialogScroller> scroller_;
    // Its thread posts to the window: it goes with the window.
    std::unique_ptr<TopViewPanel> top_view_;
    // Last: destroyed first, so that the run's thread has ended while the
    // window it posts to is still there.
    std::unique_ptr<BackgroundConversion> run_;
};

}  // namespace tavrine::win32
