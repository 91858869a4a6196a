#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "gui/run_mailbox.h"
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
// Command of the "&About tavrine..." menu entry.
inline constexpr int kAboutCommand = 16;
}  // namespace control_id

// The program's one window: builds the input list, edits the options and
// starts the conversion run. It borrows the options and the list from the
// application object and keeps no other state but the run in progress.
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

    MainDialog(ConvertOptions& options, InputList& list, QWidget* parent = nullptr);
    ~MainDialog() override;  // stops a run in progress and waits for it

    // Replaces the file dialog, for example by a test's own choice of files.
    void set_file_chooser(FileChooser chooser) { choose_files_ = std::move(chooser); }
    // Called on the run's thread with each progress report of a run started
    // afterwards (the file's place in the run, its points written, and the
    // run's stop token): the tests' seam to hold a run midway.
    using ProgressHook = std::function<void(int32_t file, int64_t done, std::stop_token stop)>;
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

protected:
    void reject() override;                   // Escape: cancels a run, else closes
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // drops on the list

private slots:
    void take_run_report();

private:
    struct Run;
    void start_run();
    void show_report(const RunMailbox::Contents& report);
    void end_run();
    void mark_line(const RunMailbox::FileEnd& end);
    void clear_marks();
    void show_running(bool running);
    void build_controls();
    void connect_events();
    void initialise();

    void on_precision_clicked(int id);
    void on_parse_string_clicked(int id);
    void on_forced_format_clicked(int id, bool checked);
    void on_overwrite_clicked(bool checked);
    void on_selection_changed();
    void on_browse_clicked();
    void on_delete_clicked();
    void on_clear_clicked();
    void on_unzip_clicked();
    void open_about();

    void show_info(std::string_view text);
    void refill_list_box();

    ConvertOptions& options_;  // borrowed from the application object
    InputList& list_;          // borrowed from the application object
    FileChooser choose_files_;

    // Children held by value: they are destroyed before the QDialog base, which
    // then has no children left to delete.
    QPushButton unzip_{this};
    QPushButton browse_{this};
    QPushButton delete_{this};
    QPushButton clear_{this};
    QListWidget file_list_{this};
    QLabel parse_label_{this};
    std::array<QRadioButton, 5> parse_radios_;
    QButtonGroup parse_group_{this};
    QLabel precision_label_{this};
    std::array<QRadioButton, 6> precision_radios_;
    QButtonGroup precision_group_{this};
    QPlainTextEdit info_box_{this};
    QCheckBox overwrite_{this};
    QLabel force_label_{this};
    QCheckBox force_pts_{this};
    QCheckBox force_txt_{this};
    QCheckBox force_xyz_{this};
    QLineEdit status_line_{this};
    QProgressBar progress_bar_{this};
    QPushButton about_{this};
    QAction menu_separator_{this};
    QAction about_command_{this};

    ProgressHook progress_hook_;
    // Last: destroyed first, so that the run's thread has ended while every
    // widget it reports to is still there.
    std::unique_ptr<Run> run_;
};

}  // namespace tavrine
