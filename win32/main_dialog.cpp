#include "win32/main_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <thread>

#include "tavrine/header_summary.h"
#include "tavrine/app/coordinate_system_line.h"
#include "tavrine/app/line_names.h"
#include "tavrine/app/option_help.h"
#include "tavrine/app/run_button.h"
#include "tavrine/app/selection_fields.h"
#include "tavrine/option_values.h"
#include "tavrine/paths.h"
#include "tavrine/printable_text.h"
#include "tavrine/app/progress_rate.h"
#include "win32/about_box.h"
#include "win32/file_chooser.h"
#include "win32/folder_chooser.h"
#include "win32/folder_opener.h"
#include "win32/folder_paths.h"
#include "win32/option_choices.h"
#include "win32/resource_ids.h"
#include "win32/text_fit.h"
#include "win32/utf16_text.h"

namespace tavrine::win32 {

namespace {

// Posted by the run's mailbox when it turns from empty to holding something.
constexpr UINT kRunReportMessage = WM_APP + 1;
// Posted when the window moved to a monitor of another scale, so that the
// lines are sized after the system has given the list its new font.
constexpr UINT kRefitMessage = WM_APP + 2;
// While a cancelled run has not ended: its input may hold the run in a read
// begun after the cancel, which is ended again on each tick.
constexpr UINT_PTR kCancelTimer = 1;
constexpr UINT kCancelTicks = 100;  // milliseconds
// Posted by the top view's thread when a picture is ready.
constexpr UINT kTopViewMessage = WM_APP + 3;
// Posted when the dialog manager moves the focus (Tab, the arrows), so that
// a scrolled window shows the control that has it.
constexpr UINT kRevealFocusMessage = WM_APP + 4;

constexpr const wchar_t* kOpenFolderTip = L"Shows the folder of the last run's outputs in the file manager";

constexpr const char* kDescription =
    "The Tavrine decompressor turns KVR\r\nor LAS files back into verbose PTS, PTX,\r\n"
    "or TXT files for easier handling with ASCII\r\nbased processing workflows.";

// What the user typed in an edit control, as the library reads it.
std::string text_of(HWND control) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return utf8_from_wide(text);
}

// Visits the radio buttons and check boxes of the options.
template <typename Visit>
void visit_option_boxes(Visit visit) {
    for (const ValueChoice& choice : parse_string_choices()) visit(choice.id);
    for (const ValueChoice& choice : precision_choices()) visit(choice.id);
    for (const int id : {TAVRINE_IDC_OVERWRITE, TAVRINE_IDC_LINE_END_LF, TAVRINE_IDC_FORCE_PTS, TAVRINE_IDC_FORCE_TXT,
                         TAVRINE_IDC_FORCE_CSV, TAVRINE_IDC_FORCE_XYZ, TAVRINE_IDC_OUTPUT_BESIDE,
                         TAVRINE_IDC_OUTPUT_FOLDER}) {
        visit(id);
    }
}

// Visits the controls a run disables: everything that would change the list
// or the options under it.
template <typename Visit>
void visit_run_locked(Visit visit) {
    for (const int id : {TAVRINE_IDC_BROWSE, TAVRINE_IDC_ADD_FOLDER, TAVRINE_IDC_DELETE, TAVRINE_IDC_CLEAR,
                         TAVRINE_IDC_FILE_LIST, TAVRINE_IDC_OVERWRITE, TAVRINE_IDC_LINE_END_LF,
                         TAVRINE_IDC_FORCE_PTS, TAVRINE_IDC_FORCE_TXT, TAVRINE_IDC_FORCE_CSV,
                         TAVRINE_IDC_OUTPUT_BESIDE, TAVRINE_IDC_OUTPUT_FOLDER, TAVRINE_IDC_KEEP_CLASSES,
                         TAVRINE_IDC_RETURNS, TAVRINE_IDC_EVERY}) {
        visit(id);
    }
    for (const ValueChoice& choice : parse_string_choices()) visit(choice.id);
    for (const ValueChoice& choice : precision_choices()) visit(choice.id);
}

// The bar counts in int, and a header may claim 2^64 points: it counts
// points, or as many points a step as make the run's total fit. Two files of
// 3 and 2,500 points end at 2,503 of 2,503; a claim of 2^63 - 1 points
// counts in steps of 2^32 + 3.
struct BarSteps {
    int range;
    int position;
};

BarSteps bar_steps(int64_t done, int64_t total) {
    total = std::max<int64_t>(total, 0);
    const int64_t step = total / std::numeric_limits<int>::max() + 1;
    return {static_cast<int>(total / step), static_cast<int>(std::clamp<int64_t>(done, 0, total) / step)};
}

bool is_choice(std::span<const ValueChoice> choices, int id) {
    return std::any_of(choices.begin(), choices.end(), [id](const ValueChoice& c) { return c.id == id; });
}

// The message for two entries of the list whose outputs would take one name
// (beside them, or in the output folder); none when each has its own.
std::optional<std::string> output_clash_of(const InputList& list, const ConvertOptions& options) {
    const std::optional<std::string> clash = output_name_clash(list, options);
    if (!clash) return std::nullopt;
    return "ERROR: " + *clash + ".";
}

HICON load_dialog_icon(int width, int height) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVRINE_IDI_DIALOG), IMAGE_ICON,
                                         width, height, LR_DEFAULTCOLOR));
}

// The run's counts of points in the 64 bits the bar's arithmetic takes.
int64_t clamped(uint64_t count) {
    return static_cast<int64_t>(std::min<uint64_t>(count, std::numeric_limits<int64_t>::max()));
}

}  // namespace

MainDialog::MainDialog(ConvertOptions& options, InputList& list)
    : options_(options),
      list_(list),
      choose_files_(choose_input_files),
      choose_folder_(choose_folder),
      open_folder_(open_in_explorer) {}

MainDialog::~MainDialog() {
    run_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
}

void MainDialog::set_preview_hook(TopViewWorker::Hook hook) {
    preview_hook_ = std::move(hook);
    if (top_view_) top_view_->set_hook(preview_hook_);
}

bool MainDialog::create() {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVRINE_IDD_MAIN), nullptr, procedure,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

// Nothing may leave the procedure as an exception, which the system's frames
// between it and the message loop cannot carry: what a handler throws (no
// memory, a thread the system refuses) ends on the status line.
INT_PTR CALLBACK MainDialog::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, GWLP_USERDATA, lparam);
        reinterpret_cast<MainDialog*>(lparam)->window_ = window;
    }
    // Messages before WM_INITDIALOG (the font, the list's line height) find
    // no dialog yet and get the default handling.
    auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return FALSE;
    try {
        return self->handle(message, wparam, lparam);
    } catch (const std::exception& error) {
        if (self->window_ != nullptr) self->show_status("ERROR: " + printable_text(error.what()));
        return TRUE;
    }
}

INT_PTR MainDialog::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            initialise();
            return TRUE;  // the focus goes to the first control, the list
        case WM_COMMAND:
            on_command(LOWORD(wparam), HIWORD(wparam));
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == TAVRINE_IDM_ABOUT) {
                show_about_box(window_);
                return TRUE;
            }
            return FALSE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            if (item.CtlID == TAVRINE_IDC_FILE_LIST && file_list_) {
                file_list_->draw(item);
                return TRUE;
            }
            if (item.CtlID == TAVRINE_IDC_PREVIEW && top_view_) {
                top_view_->draw(item);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY:
            return tips_ && tips_->answer(*reinterpret_cast<NMHDR*>(lparam));
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(large_icon_.get());
        case kRunReportMessage:
            take_run_report();
            return TRUE;
        case kTopViewMessage:
            if (top_view_) top_view_->take();
            return TRUE;
        case WM_SIZE:
            if (scroller_) scroller_->update_bars();
            return FALSE;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The window's own bars; a control's would name itself.
            if (lparam != 0 || !scroller_) return FALSE;
            scroller_->scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, wparam);
            return TRUE;
        case WM_NEXTDLGCTL:
            PostMessageW(window_, kRevealFocusMessage, 0, 0);
            return FALSE;  // the dialog manager moves the focus
        case kRevealFocusMessage:
            if (scroller_) scroller_->reveal(GetFocus());
            return TRUE;
        case WM_MOUSEWHEEL:
            if (scroller_) scroller_->wheel(GET_WHEEL_DELTA_WPARAM(wparam));
            return TRUE;
        case WM_SYSCOLORCHANGE:
            if (top_view_) top_view_->refresh_colours();
            return FALSE;
        case WM_DPICHANGED:
            // The system lays the controls out for the new scale from where
            // they are: they must be where the template puts them.
            if (scroller_) scroller_->scroll_home();
            PostMessageW(window_, kRefitMessage, 0, 0);
            return FALSE;
        case kRefitMessage:
            refit();
            return TRUE;
        case WM_TIMER:
            if (wparam != kCancelTimer) return FALSE;
            if (run_) {
                run_->cancel();
            } else {
                KillTimer(window_, kCancelTimer);
            }
            return TRUE;
        case WM_CLOSE:
            close();
            return TRUE;
        case WM_ENDSESSION:
            // The system ends the session: the run's unfinished output goes.
            if (wparam && run_) {
                cancel_run();
                end_run();
            }
            return TRUE;
        case WM_DESTROY:
            // The top view's thread ends before the window it posts to.
            top_view_.reset();
            scroller_.reset();
            file_list_.reset();
            tips_.reset();
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}

void MainDialog::initialise() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The about command joins the system menu when its text is there.
    wchar_t about_text[64] = {};
    if (LoadStringW(instance, TAVRINE_IDS_ABOUT_COMMAND, about_text, static_cast<int>(std::size(about_text))) > 0) {
        if (const HMENU menu = GetSystemMenu(window_, FALSE)) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, TAVRINE_IDM_ABOUT, about_text);
        }
    }
    large_icon_.reset(load_dialog_icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    small_icon_.reset(load_dialog_icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_icon_.get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));

    // The radios and boxes show the library's labels for the values they
    // stand for (the template holds the same, for a resource viewer).
    for (const ValueChoice& choice : parse_string_choices()) {
        SetDlgItemTextW(window_, choice.id, wide_from_utf8(value_named(parse_string_values(), choice.value).label).c_str());
    }
    for (const ValueChoice& choice : precision_choices()) {
        SetDlgItemTextW(window_, choice.id, wide_from_utf8(value_named(precision_values(), choice.value).label).c_str());
    }
    SetDlgItemTextW(window_, TAVRINE_IDC_FORCE_PTS, wide_from_utf8(value_named(form_values(), "pts").label).c_str());
    SetDlgItemTextW(window_, TAVRINE_IDC_FORCE_TXT, wide_from_utf8(value_named(form_values(), "txt").label).c_str());
    SetDlgItemTextW(window_, TAVRINE_IDC_FORCE_CSV, wide_from_utf8(value_named(form_values(), "csv").label).c_str());

    for (const int label :
         {TAVRINE_IDC_PARSE_LABEL, TAVRINE_IDC_PRECISION_LABEL, TAVRINE_IDC_FORCE_LABEL, TAVRINE_IDC_OUTPUT_LABEL}) {
        widen_to_fit(control(label), false);
    }
    visit_option_boxes([&](int id) { widen_to_fit(control(id), true); });

    tips_ = std::make_unique<ToolTips>(window_);
    FileListBox::Events list_events;
    list_events.dropped = [this](std::vector<std::string> paths) {
        // A drop during a run would change the list under it.
        if (run_) return;
        try {
            add_inputs(paths);
        } catch (const std::exception& error) {
            show_status("ERROR: " + printable_text(error.what()));
        }
    };
    list_events.hovered = [this] { tips_->pop(); };
    list_events.delete_pressed = [this] {
        if (!run_) on_delete_clicked();
    };
    file_list_ = std::make_unique<FileListBox>(control(TAVRINE_IDC_FILE_LIST), std::move(list_events));
    tips_->add(control(TAVRINE_IDC_FILE_LIST), [this] { return file_list_->tip_under_mouse(); });
    // A long file name can take more lines than the status line has: its
    // tip shows the whole text.
    tips_->add(control(TAVRINE_IDC_STATUS_LINE), [this] {
        const HWND status = control(TAVRINE_IDC_STATUS_LINE);
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(status)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(status, text.data(), static_cast<int>(text.size()))));
        return text;
    });
    tips_->add(control(TAVRINE_IDC_OPEN_FOLDER), [] { return std::wstring(kOpenFolderTip); });
    // The folder's path is cut in the middle where it is long.
    tips_->add(control(TAVRINE_IDC_OUTPUT_FOLDER_PATH), [this] {
        return wide_from_utf8(options_.output_dir ? printable_text(name_from_path(*options_.output_dir)) : "");
    });
    // The picture's thread only posts; the window's thread takes the picture.
    top_view_ = std::make_unique<TopViewPanel>(control(TAVRINE_IDC_PREVIEW), [window = window_] {
        PostMessageW(window, kTopViewMessage, 0, 0);
    });
    if (preview_hook_) top_view_->set_hook(preview_hook_);
    tips_->add(control(TAVRINE_IDC_PREVIEW), [this] { return top_view_->tip(); });

    show_info(kDescription);
    show_status("");
    // Matches the defaults of the options: the file's own parse string and
    // precision, no forced format, no overwriting. Nothing enables "XYZ".
    CheckDlgButton(window_, TAVRINE_IDC_PARSE_ORIGINAL, BST_CHECKED);
    CheckDlgButton(window_, TAVRINE_IDC_PRECISION_ORIGINAL, BST_CHECKED);
    EnableWindow(control(TAVRINE_IDC_FORCE_XYZ), FALSE);
    // Outputs beside their inputs; nothing to open before a run.
    show_output_choice(false);
    EnableWindow(control(TAVRINE_IDC_OPEN_FOLDER), FALSE);
    // Every return, at first.
    for (const ReturnsChoice& choice : returns_choices()) {
        SendDlgItemMessageW(window_, TAVRINE_IDC_RETURNS, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(wide_from_utf8(choice.label).c_str()));
    }
    SendDlgItemMessageW(window_, TAVRINE_IDC_RETURNS, CB_SETCURSEL, 0, 0);

    // The template's size is the whole layout; a smaller screen scrolls it.
    scroller_ = std::make_unique<DialogScroller>(window_, SIZE{TAVRINE_MAIN_LAYOUT_WIDTH, TAVRINE_MAIN_LAYOUT_HEIGHT});
    scroller_->fit_to_monitor();
}

// After a move to a monitor of another scale, once the system has given the
// controls their new fonts and places.
void MainDialog::refit() {
    if (file_list_) file_list_->fit_line_height();
    if (scroller_) scroller_->fit_to_monitor();
    // The picture was drawn for the control's old size in pixels.
    if (top_view_ && (top_view_->picture() != nullptr || top_view_->waiting())) request_top_view();
}

void MainDialog::on_command(int id, int code) {
    if (id == TAVRINE_IDC_FILE_LIST) {
        if (code == LBN_SELCHANGE) on_selection_changed();
        return;
    }
    if (code != BN_CLICKED) return;
    if (is_choice(precision_choices(), id)) return on_precision_clicked(id);
    if (is_choice(parse_string_choices(), id)) return on_parse_string_clicked(id);
    switch (id) {
        case TAVRINE_IDC_FORCE_PTS:
        case TAVRINE_IDC_FORCE_TXT:
        case TAVRINE_IDC_FORCE_CSV:
        case TAVRINE_IDC_FORCE_XYZ: return on_forced_format_clicked(id);
        case TAVRINE_IDC_OVERWRITE: return on_overwrite_clicked();
        case TAVRINE_IDC_LINE_END_LF: return on_line_end_clicked();
        case TAVRINE_IDC_BROWSE: return on_browse_clicked();
        case TAVRINE_IDC_ADD_FOLDER: return on_add_folder_clicked();
        case TAVRINE_IDC_OUTPUT_BESIDE:
        case TAVRINE_IDC_OUTPUT_FOLDER: return on_output_clicked(id);
        case TAVRINE_IDC_OPEN_FOLDER: return on_open_folder_clicked();
        case TAVRINE_IDC_DELETE: return on_delete_clicked();
        case TAVRINE_IDC_CLEAR: return on_clear_clicked();
        case TAVRINE_IDC_UNZIP: return on_unzip_clicked();
        case TAVRINE_IDC_ABOUT: return show_about_box(window_);
        case IDCANCEL: return on_escape();
        default: return;
    }
}

// The radios of a group keep it exclusive themselves, whatever the
// template's grouping: a click on a checked one sets its value again.
void MainDialog::on_precision_clicked(int id) {
    for (const ValueChoice& choice : precision_choices()) {
        CheckDlgButton(window_, choice.id, choice.id == id ? BST_CHECKED : BST_UNCHECKED);
        if (choice.id != id) continue;
        options_.precision = choice.value;
        show_info(option_help("precision", choice.value));
    }
}

void MainDialog::on_parse_string_clicked(int id) {
    for (const ValueChoice& choice : parse_string_choices()) {
        CheckDlgButton(window_, choice.id, choice.id == id ? BST_CHECKED : BST_UNCHECKED);
        if (choice.id != id) continue;
        options_.parse = choice.value;
        show_info(option_help("parse", choice.value));
    }
}

void MainDialog::on_forced_format_clicked(int id) {
    for (const int box : {TAVRINE_IDC_FORCE_PTS, TAVRINE_IDC_FORCE_TXT, TAVRINE_IDC_FORCE_CSV, TAVRINE_IDC_FORCE_XYZ}) {
        if (box != id) CheckDlgButton(window_, box, BST_UNCHECKED);
    }
    const ForcedFormat forced = forced_format_after_click(id, checked(id));
    options_.force = forced.force;
    show_info(forced.info);
}

void MainDialog::on_line_end_clicked() {
    const LineEndChoice choice = line_end_after_click(checked(TAVRINE_IDC_LINE_END_LF));
    options_.line_end = choice.line_end;
    show_info(choice.info);
}

void MainDialog::on_overwrite_clicked() {
    options_.overwrite = checked(TAVRINE_IDC_OVERWRITE);
    show_info(overwrite_info(options_.overwrite));
}

// With several lines selected, the line with the keyboard focus is
// summarised and seen from above.
void MainDialog::on_selection_changed() {
    const HWND box = control(TAVRINE_IDC_FILE_LIST);
    if (SendMessageW(box, LB_GETSELCOUNT, 0, 0) <= 0) {
        show_info("");
        top_view_->clear();
        return;
    }
    const auto index = static_cast<size_t>(SendMessageW(box, LB_GETCARETINDEX, 0, 0));
    std::string text;
    if (index < list_.size()) {
        text.append(printable_text(list_.path(index)));
        text.append("\r\n");
    }
    if (summarize(list_, index, text)) text += coordinate_system_line(list_, index);
    show_info(text);
    request_top_view();
}

// The newest selection wins: a picture on its way for another line stops.
void MainDialog::request_top_view() {
    const HWND box = control(TAVRINE_IDC_FILE_LIST);
    const auto index = static_cast<size_t>(SendMessageW(box, LB_GETCARETINDEX, 0, 0));
    if (SendMessageW(box, LB_GETSELCOUNT, 0, 0) <= 0 || index >= list_.size()) {
        top_view_->clear();
        return;
    }
    top_view_->show_file(std::string(list_.path(index)));
}

void MainDialog::on_browse_clicked() {
    const std::vector<std::string> paths = choose_files_(window_);
    if (paths.empty()) return;
    for (const std::string& path : paths) list_.add(path);
    refill_list_box();
}

void MainDialog::on_add_folder_clicked() {
    const std::string folder = choose_folder_(window_, kAddFolderCaption);
    if (!folder.empty()) add_inputs({folder});
}

// "folder ..." asks for the folder each time it is clicked; a picker
// cancelled leaves the choice as it was.
void MainDialog::on_output_clicked(int id) {
    if (id == TAVRINE_IDC_OUTPUT_FOLDER) {
        const std::string folder = choose_folder_(window_, kOutputFolderCaption);
        if (folder.empty()) {
            show_output_choice(options_.output_dir.has_value());
            return;
        }
        options_.output_dir = path_from_name(folder);
        const std::string shown = printable_text(folder);
        SetDlgItemTextW(window_, TAVRINE_IDC_OUTPUT_FOLDER_PATH, wide_from_utf8(shown).c_str());
        show_output_choice(true);
        show_info(output_folder_info(shown));
    } else {
        options_.output_dir.reset();
        show_output_choice(false);
        show_info(output_beside_info());
    }
}

void MainDialog::show_output_choice(bool into_folder) {
    CheckDlgButton(window_, TAVRINE_IDC_OUTPUT_BESIDE, into_folder ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(window_, TAVRINE_IDC_OUTPUT_FOLDER, into_folder ? BST_CHECKED : BST_UNCHECKED);
    ShowWindow(control(TAVRINE_IDC_OUTPUT_FOLDER_PATH), into_folder ? SW_SHOWNA : SW_HIDE);
}

void MainDialog::on_open_folder_clicked() {
    if (folder_to_open_.empty()) return;
    if (!open_folder_(window_, folder_to_open_)) {
        show_status("ERROR: cannot open the folder '" + printable_text(folder_to_open_) + "'.");
    }
}

// Line i of the list box shows entry i of the list.
void MainDialog::on_delete_clicked() {
    const HWND box = control(TAVRINE_IDC_FILE_LIST);
    const LRESULT count = SendMessageW(box, LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return;
    std::vector<int> lines(static_cast<size_t>(count));
    const LRESULT got = SendMessageW(box, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(lines.data()));
    if (got <= 0) return;
    std::vector<size_t> selected(lines.begin(), lines.begin() + got);
    list_.remove(selected);
    refill_list_box();
}

void MainDialog::on_clear_clicked() {
    list_.clear();
    file_list_->set_lines({}, {});
    top_view_->clear();
}

// The same button starts a run and, while one is on, cancels it.
void MainDialog::on_unzip_clicked() {
    press_run_button(run_ != nullptr, [this] { cancel_run(); }, [this] { start_run(); },
                     [this](const std::string& line) {
                         run_.reset();
                         show_running(false);
                         show_status(line);
                     });
}

// Escape stops a run; with none on, it closes the window.
void MainDialog::on_escape() {
    if (run_) {
        cancel_run();
        return;
    }
    close();
}

// Closing during a run cancels it and waits for its thread, a moment at
// most, before the window goes.
void MainDialog::close() {
    if (run_) {
        cancel_run();
        end_run();
    }
    DestroyWindow(window_);
}

void MainDialog::start_run() {
    if (list_.empty()) return;
    file_list_->clear_marks();
    // As the command line refuses them, before anything is written: one
    // output would replace the other, or which one stays would depend on
    // the order.
    if (const std::optional<std::string> clash = output_clash_of(list_, options_)) {
        show_status(*clash);
        return;
    }
    const auto returns = static_cast<size_t>(
        std::max<LRESULT>(SendDlgItemMessageW(window_, TAVRINE_IDC_RETURNS, CB_GETCURSEL, 0, 0), 0));
    const SelectionFields fields{text_of(control(TAVRINE_IDC_KEEP_CLASSES)), returns_choices()[returns].value,
                                 text_of(control(TAVRINE_IDC_EVERY))};
    if (const std::optional<std::string> refusal = read_selection(fields, options_.selection)) {
        show_status(printable_text(*refusal));
        return;
    }
    folder_to_open_.clear();
    EnableWindow(control(TAVRINE_IDC_OPEN_FOLDER), FALSE);
    status_text_.clear();
    rate_text_.clear();
    cancelled_ = false;
    run_started_ = clock_();
    // The run's thread only posts; the window's thread takes the report.
    run_ = std::make_unique<BackgroundConversion>(
        list_, options_, [window = window_] { PostMessageW(window, kRunReportMessage, 0, 0); }, progress_hook_);
    show_running(true);
}

void MainDialog::cancel_run() {
    if (!run_) return;
    cancelled_ = true;
    run_->cancel();
    SetTimer(window_, kCancelTimer, kCancelTicks, nullptr);
}

void MainDialog::take_run_report() {
    if (run_ && run_->take_and_show([this](const BackgroundConversion::Report& report) { show_report(report); }))
        end_run();
}

void MainDialog::show_report(const BackgroundConversion::Report& report) {
    if (!report.texts.empty()) {
        status_text_ = report.texts.back();
        show_status(status_text_ + rate_text_);
    }
    for (const BackgroundConversion::FileEnd& end : report.files) {
        file_list_->mark(static_cast<int>(end.index), end.outcome, end.messages);
        if (folder_to_open_.empty() && !end.output.empty()) folder_to_open_ = folder_holding(path_from_name(end.output));
    }
    if (report.progress) show_progress(clamped(report.run_done), clamped(report.run_total));
}

// The bar; the status line with the run's rate and time left from a second
// of it on, as the command line's progress line reckons them; the window's
// title with the percentage, which the task bar shows.
void MainDialog::show_progress(int64_t done, int64_t total) {
    const HWND bar = control(TAVRINE_IDC_PROGRESS_BAR);
    const BarSteps steps = bar_steps(done, total);
    SendMessageW(bar, PBM_SETRANGE32, 0, steps.range);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(steps.position), 0);
    SetWindowTextW(window_, (std::to_wstring(percent_of(done, total)) + L"% - Tavrine").c_str());
    const double seconds = std::chrono::duration<double>(clock_() - run_started_).count();
    if (const std::optional<ProgressRate> rate = progress_rate(done, total, seconds)) {
        rate_text_ = " - " + count_text(rate->points_per_second) + " points/s, " + duration_text(rate->seconds_left) +
                     " left";
        show_status(status_text_ + rate_text_);
    }
}

void MainDialog::end_run() {
    run_->wait();
    KillTimer(window_, kCancelTimer);
    // What the run reported after the last message was taken.
    show_report(run_->take());
    run_.reset();
    show_running(false);
    SetWindowTextW(window_, L"Tavrine");
    // The closing line alone: the run's rate is over.
    rate_text_.clear();
    show_status(status_text_);
    // A file that failed or ended early never wrote all the points the bar
    // counted on: the run that went through its list ends full, and the
    // one stopped midway empty.
    const HWND bar = control(TAVRINE_IDC_PROGRESS_BAR);
    const int range = std::max<int>(static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)), 1);
    SendMessageW(bar, PBM_SETRANGE32, 0, range);
    SendMessageW(bar, PBM_SETPOS, cancelled_ ? 0 : range, 0);
    // With an output folder, that one, whatever became of the files.
    if (options_.output_dir) folder_to_open_ = whole_folder_path(*options_.output_dir);
    EnableWindow(control(TAVRINE_IDC_OPEN_FOLDER), !folder_to_open_.empty());
}

void MainDialog::show_running(bool running) {
    // A control that loses the focus by being disabled leaves the keyboard
    // nowhere: the focus moves to the button that now cancels.
    const HWND focus = GetFocus();
    bool focus_locked = false;
    visit_run_locked([&](int id) { focus_locked = focus_locked || control(id) == focus; });
    if (running && focus_locked) {
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control(TAVRINE_IDC_UNZIP)), TRUE);
    }
    visit_run_locked([&](int id) { EnableWindow(control(id), !running); });
    SetDlgItemTextW(window_, TAVRINE_IDC_UNZIP, running ? L"Cancel" : L"UNZIP");
}

void MainDialog::add_inputs(const std::vector<std::string>& paths) {
    {
        InputFinder finder(list_);
        for (const std::string& path : paths) finder.add(path);
    }
    refill_list_box();
}

// The library's texts end their lines in CR LF, as the edit control wants.
void MainDialog::show_info(std::string_view text) {
    SetDlgItemTextW(window_, TAVRINE_IDC_INFO_BOX, wide_from_utf8(text).c_str());
}

void MainDialog::show_status(std::string_view text) {
    SetDlgItemTextW(window_, TAVRINE_IDC_STATUS_LINE, wide_from_utf8(text).c_str());
}

// Emptying and refilling is no selection of the user's: the information box
// stays as it is.
void MainDialog::refill_list_box() {
    std::vector<std::wstring> lines, paths;
    lines.reserve(list_.size());
    paths.reserve(list_.size());
    for (const std::string& name : list_line_names(list_)) lines.push_back(wide_from_utf8(name));
    for (size_t i = 0; i < list_.size(); ++i) paths.push_back(wide_from_utf8(printable_text(list_.path(i))));
    file_list_->set_lines(lines, paths);
    // No line is selected any more: no file's picture is wanted.
    top_view_->clear();
}

}  // namespace tavrine::win32
