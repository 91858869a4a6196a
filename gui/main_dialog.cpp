#include "gui/main_dialog.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFont>
#include <QMetaObject>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>
#include <exception>
#include <optional>
#include <stop_token>
#include <thread>

#include "gui/about_dialog.h"
#include "gui/app_icon.h"
#include "gui/dialog_units.h"
#include "gui/file_names.h"
#include "gui/widget_progress_bar.h"
#include "gui/widget_status_line.h"
#include "tavrine/header_summary.h"
#include "tavrine/option_values.h"
#include "tavrine/printable_text.h"

namespace tavrine {

namespace {

// The message for two entries of the list whose outputs beside them would
// take one name; none when each has its own.
std::optional<std::string> output_clash_of(const InputList& list, const ConvertOptions& options) {
    const std::optional<std::string> clash = output_name_clash(list, options);
    if (!clash) return std::nullopt;
    return "ERROR: " + *clash + ".";
}

using namespace control_id;

constexpr const char* kDescription =
    "The Tavrine decompressor turns KVR\r\nor LAS files back into verbose PTS, PTX,\r\n"
    "or TXT files for easier handling with ASCII\r\nbased processing workflows.";
constexpr const char* kAboutMenuText = "&About tavrine...";
// Two filters, KVR files and LAS files, in the file dialog's notation.
constexpr const char* kFileFilter = "KVR (*.kvr);;LAS (*.las)";

struct Placement {
    int x, y, width, height;  // dialog units
};

// A radio button of the dialog for one value of an option: where it sits
// and the value it stands for, whose label and help the library gives.
struct ValueChoice {
    int id;
    const char* object_name;
    Placement place;
    const char* value;  // the option's value, by its name
};

constexpr ValueChoice kParseStringChoices[] = {
    {kParseXyz, "parse_xyz", {136, 16, 29, 10}, "xyz"},
    {kParseXyzi, "parse_xyzi", {136, 27, 30, 10}, "xyzi"},
    {kParseXyziRgb, "parse_xyzirgb", {136, 38, 40, 10}, "xyziRGB"},
    {kParseXyzRgb, "parse_xyzrgb", {136, 49, 40, 10}, "xyzRGB"},
    {kParseOriginal, "parse_original", {136, 60, 38, 10}, "original"},
};

constexpr ValueChoice kPrecisionChoices[] = {
    {kPrecisionCm, "precision_cm", {136, 87, 29, 10}, "cm"},
    {kPrecisionMm, "precision_mm", {136, 98, 30, 10}, "mm"},
    {kPrecisionTenthMm, "precision_0_1_mm", {136, 109, 34, 10}, "0.1mm"},
    {kPrecisionHundredthMm, "precision_0_01_mm", {136, 120, 38, 10}, "0.01mm"},
    {kPrecisionThousandthMm, "precision_0_001_mm", {136, 131, 39, 10}, "0.001mm"},
    {kPrecisionOriginal, "precision_original", {136, 142, 39, 10}, "original"},
};

static_assert(std::size(kParseStringChoices) == 5);
static_assert(std::size(kPrecisionChoices) == 6);

// The library's entry for a value the dialog offers; every one of them is
// among the library's, which a test of the dialog checks.
const OptionValue& value_named(std::span<const OptionValue> values, std::string_view name) {
    for (const OptionValue& value : values) {
        if (value.name == name) return value;
    }
    static const OptionValue kUnknown{};
    return kUnknown;
}

void place(QWidget& widget, const DialogUnits& units, int id, const char* object_name, Placement at) {
    widget.setObjectName(QString::fromLatin1(object_name));
    if (id != 0) widget.setProperty("control_id", id);
    widget.setGeometry(units.rect(at.x, at.y, at.width, at.height));
}

// The widths were chosen for a narrower font and a smaller check mark than
// ours: a label, radio button or check box whose text would be cut grows to
// the right, into the free space the layout leaves beside each of them.
void place_text(QWidget& widget, const DialogUnits& units, int id, const char* object_name, Placement at) {
    place(widget, units, id, object_name, at);
    const int needed = widget.sizeHint().width();
    if (widget.width() < needed) widget.resize(needed, widget.height());
}

// URLs, not names: a native file dialog gives a name that is not UTF-8
// percent-encoded, byte for byte.
std::vector<std::string> choose_with_file_dialog(QWidget& parent, const QString& filter) {
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(&parent, QString(), QUrl(), filter);
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) paths.push_back(path_of_url(url));
    }
    return paths;
}

// What the mark of a line says and shows, by the summary's words.
struct Mark {
    const char* outcome;
    QStyle::StandardPixmap icon;
};

std::optional<Mark> mark_of(ConvertOutcome outcome) {
    switch (outcome) {
        case ConvertOutcome::failed: return Mark{"failed", QStyle::SP_MessageBoxCritical};
        case ConvertOutcome::incomplete: return Mark{"incomplete", QStyle::SP_MessageBoxWarning};
        case ConvertOutcome::skipped: return Mark{"skipped (existing output)", QStyle::SP_MessageBoxInformation};
        case ConvertOutcome::converted:
        case ConvertOutcome::cancelled: break;
    }
    return std::nullopt;
}

}  // namespace

// A run in progress: its own copies of the options and the list (the dialog's
// may change once the run is over, never during it), the mailbox it reports
// through, and its thread.
struct MainDialog::Run {
    Run(const ConvertOptions& run_options, const InputList& run_list, std::function<void()> notify)
        : options(run_options), list(run_list), mailbox(std::move(notify)) {}

    ConvertOptions options;
    InputList list;
    RunMailbox mailbox;
    std::stop_source stop;
    std::jthread thread;  // last: joined before the rest goes
};

MainDialog::MainDialog(ConvertOptions& options, InputList& list, QWidget* parent)
    : QDialog(parent), options_(options), list_(list), choose_files_(choose_with_file_dialog) {
    setObjectName(QStringLiteral("main_dialog"));
    setWindowTitle(QStringLiteral("Tavrine"));
    // A fixed frame with caption, window menu, minimize and close; the size
    // is fixed in build_controls().
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    build_controls();
    connect_events();
    initialise();
}

MainDialog::~MainDialog() {
    if (run_) {
        run_->stop.request_stop();
        run_->thread.join();
    }
}

void MainDialog::build_controls() {
    // The layout is measured in dialog units of an 8-point font; the children
    // inherit the font, so their texts fit the sizes below.
    QFont dialog_font = font();
    dialog_font.setPointSize(8);
    setFont(dialog_font);
    const DialogUnits units(dialog_font);
    setFixedSize(units.size(320, 200));

    unzip_.setText(QStringLiteral("UNZIP"));
    unzip_.setDefault(true);
    place(unzip_, units, kUnzip, "unzip", {263, 179, 50, 14});
    browse_.setText(QStringLiteral("&Browse ..."));
    place(browse_, units, kBrowse, "browse", {7, 7, 40, 15});
    delete_.setText(QStringLiteral("Delete"));
    place(delete_, units, kDelete, "delete", {75, 7, 28, 15});
    clear_.setText(QStringLiteral("Clear"));
    place(clear_, units, kClear, "clear", {106, 7, 23, 15});

    file_list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    file_list_.setSortingEnabled(false);
    file_list_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Files and folders dropped from a file manager join the list.
    file_list_.setAcceptDrops(true);
    file_list_.viewport()->installEventFilter(this);
    place(file_list_, units, kFileList, "file_list", {7, 25, 122, 168});

    parse_label_.setText(QStringLiteral("parse string"));
    place_text(parse_label_, units, 0, "parse_label", {135, 6, 40, 10});
    for (size_t i = 0; i < parse_radios_.size(); ++i) {
        const ValueChoice& choice = kParseStringChoices[i];
        QRadioButton& radio = parse_radios_[i];
        radio.setParent(this);
        radio.setText(display_text(value_named(parse_string_values(), choice.value).label));
        place_text(radio, units, choice.id, choice.object_name, choice.place);
        parse_group_.addButton(&radio, choice.id);
    }

    precision_label_.setText(QStringLiteral("xyz precision"));
    place_text(precision_label_, units, 0, "precision_label", {135, 77, 40, 10});
    for (size_t i = 0; i < precision_radios_.size(); ++i) {
        const ValueChoice& choice = kPrecisionChoices[i];
        QRadioButton& radio = precision_radios_[i];
        radio.setParent(this);
        radio.setText(display_text(value_named(precision_values(), choice.value).label));
        place_text(radio, units, choice.id, choice.object_name, choice.place);
        precision_group_.addButton(&radio, choice.id);
    }

    info_box_.setReadOnly(true);
    info_box_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    info_box_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    info_box_.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    info_box_.setLineWidth(1);
    // The texts carry their own line breaks, measured for a narrower font: a
    // slightly smaller size keeps each of their lines on one line here.
    QFont info_font = dialog_font;
    info_font.setPointSizeF(7.5);
    info_box_.setFont(info_font);
    place(info_box_, units, kInfoBox, "info_box", {186, 25, 127, 106});

    overwrite_.setText(QStringLiteral("overwrite"));
    place_text(overwrite_, units, kOverwrite, "overwrite", {188, 134, 39, 8});
    force_label_.setText(QStringLiteral("force to ..."));
    place_text(force_label_, units, 0, "force_label", {272, 134, 35, 10});
    force_pts_.setText(display_text(value_named(form_values(), "pts").label));
    place_text(force_pts_, units, kForcePts, "force_pts", {274, 144, 29, 10});
    force_txt_.setText(display_text(value_named(form_values(), "txt").label));
    place_text(force_txt_, units, kForceTxt, "force_txt", {274, 155, 30, 10});
    force_xyz_.setText(QStringLiteral("XYZ"));
    place_text(force_xyz_, units, kForceXyz, "force_xyz", {274, 166, 29, 10});

    status_line_.setReadOnly(true);
    place(status_line_, units, kStatusLine, "status_line", {135, 168, 134, 10});
    progress_bar_.setTextVisible(false);
    place(progress_bar_, units, kProgressBar, "progress_bar", {134, 179, 124, 14});

    about_.setText(QStringLiteral("&About"));
    place(about_, units, kAbout, "about", {286, 7, 27, 15});

    // Linux window managers offer no window menu of ours: the about command
    // goes into the dialog's context menu instead.
    menu_separator_.setSeparator(true);
    about_command_.setText(QString::fromLatin1(kAboutMenuText));
    about_command_.setObjectName(QStringLiteral("about_command"));
    about_command_.setData(kAboutCommand);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(&menu_separator_);
    addAction(&about_command_);
}

void MainDialog::connect_events() {
    connect(&precision_group_, &QButtonGroup::idClicked, this, &MainDialog::on_precision_clicked);
    connect(&parse_group_, &QButtonGroup::idClicked, this, &MainDialog::on_parse_string_clicked);
    connect(&force_pts_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForcePts, on); });
    connect(&force_txt_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForceTxt, on); });
    connect(&force_xyz_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForceXyz, on); });
    connect(&overwrite_, &QCheckBox::clicked, this, &MainDialog::on_overwrite_clicked);
    connect(&file_list_, &QListWidget::itemSelectionChanged, this, &MainDialog::on_selection_changed);
    connect(&browse_, &QPushButton::clicked, this, &MainDialog::on_browse_clicked);
    connect(&delete_, &QPushButton::clicked, this, &MainDialog::on_delete_clicked);
    connect(&clear_, &QPushButton::clicked, this, &MainDialog::on_clear_clicked);
    connect(&unzip_, &QPushButton::clicked, this, &MainDialog::on_unzip_clicked);
    connect(&about_, &QPushButton::clicked, this, &MainDialog::open_about);
    connect(&about_command_, &QAction::triggered, this, &MainDialog::open_about);
}

void MainDialog::initialise() {
    setWindowIcon(app_icon());
    show_info(kDescription);
    status_line_.clear();
    // Matches the defaults of the options: file's own parse string and
    // precision, no forced format, no overwriting.
    parse_group_.button(kParseOriginal)->setChecked(true);
    precision_group_.button(kPrecisionOriginal)->setChecked(true);
    force_xyz_.setEnabled(false);
}

void MainDialog::on_precision_clicked(int id) {
    for (const ValueChoice& choice : kPrecisionChoices) {
        if (choice.id != id) continue;
        options_.precision = choice.value;
        show_info(value_named(precision_values(), choice.value).help);
        return;
    }
}

void MainDialog::on_parse_string_clicked(int id) {
    for (const ValueChoice& choice : kParseStringChoices) {
        if (choice.id != id) continue;
        options_.parse = choice.value;
        show_info(value_named(parse_string_values(), choice.value).help);
        return;
    }
}

// The three boxes act as one group of at most one checked box; unchecking
// "PTS" or "TXT" returns to the file's own format.
void MainDialog::on_forced_format_clicked(int id, bool checked) {
    if (id != kForcePts) force_pts_.setChecked(false);
    if (id != kForceTxt) force_txt_.setChecked(false);
    if (id != kForceXyz) force_xyz_.setChecked(false);
    if (id == kForceXyz) {
        // XYZ is plain text by another name; the box stays disabled.
        options_.force = "txt";
        show_info("Unzipping to XYZ.");
    } else if (!checked) {
        options_.force.reset();
        show_info("Unzipping to original format.");
    } else {
        const char* form = id == kForcePts ? "pts" : "txt";
        options_.force = form;
        show_info(value_named(form_values(), form).help);
    }
}

void MainDialog::on_overwrite_clicked(bool checked) {
    options_.overwrite = checked;
    show_info(checked ? "Overwrite existing files." : "Do not overwrite existing files.");
}

// With several lines selected, the line with the keyboard focus is summarised.
void MainDialog::on_selection_changed() {
    info_box_.clear();
    if (file_list_.selectionModel()->selectedIndexes().isEmpty()) return;
    const int index = file_list_.currentRow();
    std::string text;
    if (index >= 0 && static_cast<size_t>(index) < list_.size()) {
        text.append(printable_text(list_.path(static_cast<size_t>(index))));
        text.append("\r\n");
    }
    summarize(list_, static_cast<size_t>(index), text);  // -1: none, out of range
    show_info(text);
}

void MainDialog::on_browse_clicked() {
    const std::vector<std::string> paths = choose_files_(*this, QString::fromLatin1(kFileFilter));
    if (paths.empty()) return;
    for (const std::string& path : paths) list_.add(path);
    refill_list_box();
}

// Line i of the list box shows entry i of the list.
void MainDialog::on_delete_clicked() {
    std::vector<size_t> selected;
    for (int line = 0; line < file_list_.count(); ++line) {
        if (file_list_.item(line)->isSelected()) selected.push_back(static_cast<size_t>(line));
    }
    if (selected.empty()) return;
    list_.remove(selected);
    refill_list_box();
}

void MainDialog::on_clear_clicked() {
    list_.clear();
    const QSignalBlocker quiet(file_list_);
    file_list_.clear();
}

// The same button starts a run and, while one is on, cancels it.
void MainDialog::on_unzip_clicked() {
    if (run_) {
        cancel_run();
        return;
    }
    // A thread or memory the system refuses must not cross the event loop,
    // which cannot carry an exception.
    try {
        start_run();
    } catch (const std::exception& error) {
        run_.reset();
        show_running(false);
        WidgetStatusLine(status_line_).set_text("ERROR: " + printable_text(error.what()));
    }
}

void MainDialog::start_run() {
    if (list_.empty()) return;
    clear_marks();
    // As the command line refuses them, before anything is written: one
    // output would replace the other, or which one stays would depend on
    // the order.
    if (const std::optional<std::string> clash = output_clash_of(list_, options_)) {
        WidgetStatusLine(status_line_).set_text(*clash);
        return;
    }
    // The run's thread only posts: the report is taken on this thread.
    run_ = std::make_unique<Run>(options_, list_, [this] {
        QMetaObject::invokeMethod(this, "take_run_report", Qt::QueuedConnection);
    });
    Run& run = *run_;
    if (progress_hook_) {
        run.mailbox.set_progress_hook([hook = progress_hook_, stop = run.stop.get_token()](int32_t file, int64_t done) {
            hook(file, done, stop);
        });
    }
    show_running(true);
    run.thread = std::jthread([&run] {
        // Each file's failures end that file alone; this catches the rest.
        try {
            convert(run.list, run.options, &run.mailbox, run.stop.get_token());
        } catch (const std::exception& error) {
            run.mailbox.status("ERROR: " + printable_text(error.what()));
        }
        run.mailbox.finish();
    });
}

void MainDialog::cancel_run() {
    if (run_) run_->stop.request_stop();
}

void MainDialog::take_run_report() {
    if (!run_) return;
    const RunMailbox::Contents report = run_->mailbox.take();
    show_report(report);
    if (report.finished) end_run();
}

void MainDialog::show_report(const RunMailbox::Contents& report) {
    WidgetStatusLine status(status_line_);
    for (const std::string& text : report.texts) status.set_text(text);
    for (const RunMailbox::FileEnd& end : report.files) mark_line(end);
    if (report.progress) {
        WidgetProgressBar bar(progress_bar_);
        bar.set_range(0, report.run_total / 1000);
        bar.set_position(report.run_done / 1000);
    }
}

void MainDialog::end_run() {
    run_->thread.join();
    // What the run reported after the last notice was taken.
    show_report(run_->mailbox.take());
    run_.reset();
    show_running(false);
    emit run_finished();
}

void MainDialog::show_running(bool running) {
    for (QWidget* control : std::initializer_list<QWidget*>{&browse_, &delete_, &clear_, &file_list_, &overwrite_,
                                                            &force_pts_, &force_txt_}) {
        control->setEnabled(!running);
    }
    for (QRadioButton& radio : parse_radios_) radio.setEnabled(!running);
    for (QRadioButton& radio : precision_radios_) radio.setEnabled(!running);
    unzip_.setText(running ? QStringLiteral("Cancel") : QStringLiteral("UNZIP"));
}

// Escape stops a run; with none on, it closes the dialog as before.
void MainDialog::reject() {
    if (run_) {
        cancel_run();
        return;
    }
    QDialog::reject();
}

// Closing the window during a run cancels it and waits for its thread, a
// moment at most, before the window goes.
void MainDialog::closeEvent(QCloseEvent* event) {
    if (run_) {
        cancel_run();
        end_run();
    }
    QDialog::closeEvent(event);
}

void MainDialog::add_inputs(const std::vector<std::string>& paths) {
    {
        InputFinder finder(list_);
        for (const std::string& path : paths) finder.add(path);
    }
    refill_list_box();
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != file_list_.viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!run_ && drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (run_ || !drop->mimeData()->hasUrls()) {
                drop->ignore();
                return true;
            }
            std::vector<std::string> paths;
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile()) paths.push_back(path_of_url(url));
            }
            add_inputs(paths);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QDialog::eventFilter(watched, event);
    }
}

void MainDialog::open_about() {
    AboutDialog about(this);
    about.exec();
}

// The run's list is a copy of the dialog's, so a file's place in the run is
// its line.
void MainDialog::mark_line(const RunMailbox::FileEnd& end) {
    QListWidgetItem* line = file_list_.item(end.index);
    const std::optional<Mark> mark = mark_of(end.outcome);
    if (line == nullptr || !mark) return;
    std::string tip = mark->outcome;
    for (const std::string& message : end.messages) tip += "\n" + message;
    line->setIcon(style()->standardIcon(mark->icon));
    line->setToolTip(display_text(tip));
    line->setData(kOutcomeRole, QString::fromLatin1(mark->outcome));
}

void MainDialog::clear_marks() {
    for (int i = 0; i < file_list_.count(); ++i) {
        QListWidgetItem* line = file_list_.item(i);
        line->setIcon(QIcon());
        line->setToolTip(QString());
        line->setData(kOutcomeRole, QVariant());
    }
}

// The texts end their lines in CR LF; the text widget breaks lines at LF alone.
void MainDialog::show_info(std::string_view text) {
    QString shown = display_text(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_box_.setPlainText(shown);
}

// Emptying and refilling is not a selection made by the user: the summary in
// the information box stays as it is.
void MainDialog::refill_list_box() {
    const QSignalBlocker quiet(file_list_);
    file_list_.clear();
    for (size_t i = 0; i < list_.size(); ++i) file_list_.addItem(display_text(printable_text(list_.file_name(i))));
}

}  // namespace tavrine
