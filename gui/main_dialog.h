#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "gui/elided_label.h"
#include "tavrine/app/top_view_worker.h"
#include "tavrine/app/background_conversion.h"
#include "tavrine/convert.h"
#include "tavrine/input_list.h"

namespace tavrine {

// Ids of the dialog's controls. The layout was designed as a numbered control
// table; the numbers stay as names so that table and widgets can be compared.
namespace control_id {
inline constexpr int kUnzip = 1;
inline constexpr int kBrowse = 1000;
inline constexpr int kFileList = 1001;
inline constexpr int kPrecisionCm = 1002;
inline constexpr int kPrecisionMm = 1003;
inline constexpr int kPrecisionTenthMm = 1004;
inline constexpr int kPrecisionHundredthMm = 1005;
inline constexpr int kPrecisionThousandthMm = 1006;
inline constexpr int kInfoBox = 1007;
inline constexpr int kParseXyz = 1008;
inline constexpr int kParseXyzi = 1009;
inline constexpr int kParseXyziRgb = 1010;
inline constexpr int kParseXyzRgb = 1011;
inline constexpr int kClear = 1012;
inline constexpr int kPrecisionOriginal = 1013;
inline constexpr int kProgressBar = 1014;
inline constexpr int kAbout = 1015;
inline constexpr int kDelete = 1016;
inline constexpr int kForcePts = 1017;
inline constexpr int kForceTxt = 1018;
inline constexpr int kForceXyz = 1019;
inline constexpr int kStatusLine = 1020;
inline constexpr int kOverwrite = 1021;
inline constexpr int kParseOriginal = 1022;
// The controls added to the table's.
inline constexpr int kAddFolder = 1023;
inline constexpr int kOutputBeside = 1024;
inline constexpr int kOutputFolder = 1025;
inline constexpr int kOpenFolder = 1026;
inline constexpr int kPreview = 1027;
inline constexpr int kForceCsv = 1028;
inline constexpr int kLineEndLf = 1029;
inline constexpr int kKeepClasses = 1030;
inline constexpr int kReturns = 1031;
inline constexpr int kEvery = 1032;
// Command of the "&About tavrine..." menu entry.
inline constexpr int kAboutCommand = 16;
}  // namespace control_id

// The program's one window: builds the input list, edits the options and
// starts the conversion run. It borrows the options and the list from the
// application object and keeps no other state but the run in progress.
//
// The window can take any size: the list and the summary grow with it, and
// whatever does not fit scrolls, while the status line, the progress bar,
// "Open folder" and "UNZIP" always stay in sight. A selected file shows its
// summary and, beside it, a top view drawn on a thread of its own.
//
// The run goes on a thread of its own, over copies of the options and the
// list, so that the window keeps answering; meanwhile the list and the
// options are disabled and "UNZIP" reads "Cancel". Cancel, Escape or closing
// the window stop the run; its unfinished output is removed. Each file that
// failed, ended early or was skipped is marked in the list, an icon and its
// messages as tooltip, until the list changes or the next run starts.
class MainDialog : public QDialog {
    Q_OBJECT

public:
    // The item data of a marked list line under this role: "failed",
    // "incomplete" or "skipped (existing output)", as the summary counts it.
    static constexpr int kOutcomeRole = Qt::UserRole;

    // Asks the user for input files; gets the parent window and the filter
    // list, returns the chosen files' full paths (empty when cancelled).
    using FileChooser = std::function<std::vector<std::string>(QWidget& parent, const QString& filter)>;
    // Asks the user for a folder; gets the parent window and the caption,
    // returns the folder's path (empty when cancelled).
    using FolderChooser = std::function<std::string(QWidget& parent, const QString& caption)>;
    // Opens a folder with the desktop's file manager; false when it cannot.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    MainDialog(ConvertOptions& options, InputList& list, QWidget* parent = nullptr);
    ~MainDialog() override;  // stops a run in progress and waits for it

    // Replaces the file dialog, for example by a test's own choice of files.
    void set_file_chooser(FileChooser chooser) { choose_files_ = std::move(chooser); }
    // Replaces the folder dialog ("Add folder ...", the output folder).
    void set_folder_chooser(FolderChooser chooser) { choose_folder_ = std::move(chooser); }
    // Replaces the desktop's file manager for "Open folder".
    void set_url_opener(UrlOpener opener) { open_url_ = std::move(opener); }
    // Replaces the steady clock that times a run for its rate and time left.
    void set_clock(Clock clock) { clock_ = std::move(clock); }
    // Called on the preview's thread as each top view starts, with its stop
    // token: the tests' seam to hold the picture while the window answers.
    void set_preview_hook(TopViewWorker::Hook hook) { preview_.set_hook(std::move(hook)); }
    // Called on the run's thread with each progress report of a run started
    // afterwards (the file's place in the run, its points written, and the
    // run's stop token): the tests' seam to hold a run midway.
    using ProgressHook = BackgroundConversion::ProgressHook;
    void set_progress_hook(ProgressHook hook) { progress_hook_ = std::move(hook); }

    // Lists the files these paths name, as the command line expands them (a
    // folder stands for its .las and .kvr files); each file once.
    void add_inputs(const std::vector<std::string>& paths);
    bool running() const { return run_ != nullptr; }
    // Stops the run in progress, if any, at its next batch of points.
    void cancel_run();

signals:
    // A run has ended and the controls are enabled again.
    void run_finished();
    // The top view of the selected file, or why there is none, is shown.
    void preview_shown();

protected:
    void reject() override;                   // Escape: cancels a run, else closes
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // drops on the list

private slots:
    void take_run_report();
    void take_preview();

private:
    void start_run();
    void show_report(const BackgroundConversion::Report& report);
    void end_run();
    void mark_line(const BackgroundConversion::FileEnd& end);
    void clear_marks();
    void show_running(bool running);
    void build_controls();
    void lay_out();
    void fit_to_screen();
    void connect_events();
    void initialise();
    void show_progress(int64_t done, int64_t total);
    void show_status(const std::string& text);
    void request_preview(int index);
    void clear_preview(const QString& text = QString());

    void on_precision_clicked(int id);
    void on_parse_string_clicked(int id);
    void on_forced_format_clicked(int id, bool checked);
    void on_overwrite_clicked(bool checked);
    void on_line_end_clicked(bool checked);
    void on_selection_changed();
    void on_browse_clicked();
    void on_add_folder_clicked();
    void on_output_clicked(int id);
    void on_open_folder_clicked();
    void on_delete_clicked();
    void on_clear_clicked();
    void on_unzip_clicked();
    void open_about();

    void show_info(std::string_view text);
    void refill_list_box();

    ConvertOptions& options_;  // borrowed from the application object
    InputList& list_;          // borrowed from the application object
    FileChooser choose_files_;
    FolderChooser choose_folder_;
    UrlOpener open_url_;
    Clock clock_;

    // Children held by value: they are destroyed before the QDialog base, which
    // then has no children left to delete. Containers come first, so that
    // every control is gone before the widget that holds it; the layouts are
    // their widgets' children.
    QScrollArea scroll_{this};
    QWidget content_;  // what scrolls: everything but the status and the buttons below it
    QPushButton unzip_{this};
    QPushButton browse_{this};
    QPushButton add_folder_{this};
    QPushButton delete_{this};
    QPushButton clear_{this};
    QListWidget file_list_{this};
    QLabel drop_hint_{file_list_.viewport()};
    QLabel parse_label_{this};
    std::array<QRadioButton, 5> parse_radios_;
    QButtonGroup parse_group_{this};
    QLabel precision_label_{this};
    std::array<QRadioButton, 6> precision_radios_;
    QButtonGroup precision_group_{this};
    QLabel classes_label_{this};
    QLineEdit classes_{this};
    QLabel returns_label_{this};
    QComboBox returns_{this};
    QLabel every_label_{this};
    QLineEdit every_{this};
    QPlainTextEdit info_box_{this};
    QLabel preview_label_{this};
    QLabel output_label_{this};
    QRadioButton output_beside_{this};
    QRadioButton output_folder_{this};
    QButtonGroup output_group_{this};
    ElidedLabel output_folder_path_{this, Qt::ElideLeft};
    QCheckBox overwrite_{this};
    QCheckBox line_end_lf_{this};
    QLabel force_label_{this};
    QCheckBox force_pts_{this};
    QCheckBox force_txt_{this};
    QCheckBox force_csv_{this};
    QCheckBox force_xyz_{this};
    ElidedLabel status_line_{this};
    QProgressBar progress_bar_{this};
    QPushButton open_folder_{this};
    QPushButton about_{this};
    QAction menu_separator_{this};
    QAction about_command_{this};

    ProgressHook progress_hook_;
    std::string folder_to_open_;   // after a run: where its outputs went
    std::string status_text_;      // the run's last status line, before its rate
    std::string rate_text_;        // " - 1.50M points/s, 0:04 left" during a run, from a second on
    std::chrono::steady_clock::time_point run_started_;
    bool cancelled_ = false;       // the run in progress, or the last one, was asked to stop
    uint64_t preview_request_ = 0; // the picture the window waits for; 0: none
    // The picture's thread; before the run, after the widgets it reports to.
    TopViewWorker preview_;
    // Last: destroyed first, so that the run's thread has ended while every
    // widget it reports to is still there.
    std::unique_ptr<BackgroundConversion> run_;
};

}  // namespace tavrine
