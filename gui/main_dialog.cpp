#include "gui/main_dialog.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

#include "gui/about_dialog.h"
#include "gui/app_icon.h"
#include "gui/file_names.h"
#include "gui/top_view_image.h"
#include "gui/widget_progress_bar.h"
#include "gui/widget_status_line.h"
#include "tavrine/header_summary.h"
#include "tavrine/app/coordinate_system_line.h"
#include "tavrine/app/line_names.h"
#include "tavrine/app/option_help.h"
#include "tavrine/app/run_button.h"
#include "tavrine/app/selection_fields.h"
#include "tavrine/option_values.h"
#include "tavrine/printable_text.h"
#include "tavrine/app/progress_rate.h"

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
// Both kinds together first, then each alone, in the file dialog's notation;
// the scanners' software writes either letter case.
constexpr const char* kFileFilter =
    "Point clouds (*.las *.kvr *.LAS *.KVR);;KVR (*.kvr *.KVR);;LAS (*.las *.LAS)";
constexpr const char* kDropHint = "Drop LAS and KVR files or folders here";
constexpr const char* kAddFolderCaption = "Add the LAS and KVR files of a folder";
constexpr const char* kOutputFolderCaption = "Write the outputs to";
// The top view's side, in lines of the dialog's font.
constexpr int kPreviewLines = 9;

// A radio button of the dialog for one value of an option: its id, its
// object name and the value it stands for, whose label and help the
// library gives.
struct ValueChoice {
    int id;
    const char* object_name;
    const char* value;  // the option's value, by its name
};

constexpr ValueChoice kParseStringChoices[] = {
    {kParseXyz, "parse_xyz", "xyz"},
    {kParseXyzi, "parse_xyzi", "xyzi"},
    {kParseXyziRgb, "parse_xyzirgb", "xyziRGB"},
    {kParseXyzRgb, "parse_xyzrgb", "xyzRGB"},
    {kParseOriginal, "parse_original", "original"},
};

constexpr ValueChoice kPrecisionChoices[] = {
    {kPrecisionCm, "precision_cm", "cm"},
    {kPrecisionMm, "precision_mm", "mm"},
    {kPrecisionTenthMm, "precision_0_1_mm", "0.1mm"},
    {kPrecisionHundredthMm, "precision_0_01_mm", "0.01mm"},
    {kPrecisionThousandthMm, "precision_0_001_mm", "0.001mm"},
    {kPrecisionOriginal, "precision_original", "original"},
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

void name(QWidget& widget, int id, const char* object_name) {
    widget.setObjectName(QString::fromLatin1(object_name));
    if (id != 0) widget.setProperty("control_id", id);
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

std::string choose_with_folder_dialog(QWidget& parent, const QString& caption) {
    const QUrl url = QFileDialog::getExistingDirectoryUrl(&parent, caption);
    return url.isLocalFile() ? path_of_url(url) : std::string();
}

// A desktop's file manager needs the folder's whole path.
std::string absolute_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string folder_of(const std::string& path) {
    return std::filesystem::path(absolute_path(path)).parent_path().string();
}

// The run's counts of points in the 64 bits of the widgets' arithmetic.
int64_t clamped(uint64_t count) {
    return static_cast<int64_t>(std::min<uint64_t>(count, std::numeric_limits<int64_t>::max()));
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

MainDialog::MainDialog(ConvertOptions& options, InputList& list, QWidget* parent)
    : QDialog(parent),
      options_(options),
      list_(list),
      choose_files_(choose_with_file_dialog),
      choose_folder_(choose_with_folder_dialog),
      open_url_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      clock_([] { return std::chrono::steady_clock::now(); }),
      preview_([this] { QMetaObject::invokeMethod(this, "take_preview", Qt::QueuedConnection); }) {
    setObjectName(QStringLiteral("main_dialog"));
    setWindowTitle(QStringLiteral("Tavrine"));
    // A frame with caption, window menu, minimize, maximize and close: the
    // window takes any size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    build_controls();
    lay_out();
    fit_to_screen();
    connect_events();
    initialise();
}

MainDialog::~MainDialog() {
    run_.reset();
}

void MainDialog::build_controls() {
    // The texts were measured for an 8-point font; the children inherit it.
    QFont dialog_font = font();
    dialog_font.setPointSize(8);
    setFont(dialog_font);

    unzip_.setText(QStringLiteral("UNZIP"));
    unzip_.setDefault(true);
    name(unzip_, kUnzip, "unzip");
    browse_.setText(QStringLiteral("&Browse ..."));
    name(browse_, kBrowse, "browse");
    add_folder_.setText(QStringLiteral("Add &folder ..."));
    name(add_folder_, kAddFolder, "add_folder");
    delete_.setText(QStringLiteral("Delete"));
    name(delete_, kDelete, "delete");
    clear_.setText(QStringLiteral("Clear"));
    name(clear_, kClear, "clear");

    file_list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    file_list_.setSortingEnabled(false);
    file_list_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Files and folders dropped from a file manager join the list.
    file_list_.setAcceptDrops(true);
    file_list_.viewport()->installEventFilter(this);
    file_list_.installEventFilter(this);  // the Delete key
    name(file_list_, kFileList, "file_list");
    // Over the empty list; the mouse and the drops go through it to the list.
    drop_hint_.setText(QString::fromLatin1(kDropHint));
    drop_hint_.setAlignment(Qt::AlignCenter);
    drop_hint_.setWordWrap(true);
    drop_hint_.setAttribute(Qt::WA_TransparentForMouseEvents);
    drop_hint_.setForegroundRole(QPalette::PlaceholderText);
    name(drop_hint_, 0, "drop_hint");

    parse_label_.setText(QStringLiteral("parse string"));
    name(parse_label_, 0, "parse_label");
    for (size_t i = 0; i < parse_radios_.size(); ++i) {
        const ValueChoice& choice = kParseStringChoices[i];
        QRadioButton& radio = parse_radios_[i];
        radio.setParent(this);
        radio.setText(display_text(value_named(parse_string_values(), choice.value).label));
        name(radio, choice.id, choice.object_name);
        parse_group_.addButton(&radio, choice.id);
    }

    precision_label_.setText(QStringLiteral("xyz precision"));
    name(precision_label_, 0, "precision_label");
    for (size_t i = 0; i < precision_radios_.size(); ++i) {
        const ValueChoice& choice = kPrecisionChoices[i];
        QRadioButton& radio = precision_radios_[i];
        radio.setParent(this);
        radio.setText(display_text(value_named(precision_values(), choice.value).label));
        name(radio, choice.id, choice.object_name);
        precision_group_.addButton(&radio, choice.id);
    }

    classes_label_.setText(QStringLiteral("keep classes"));
    name(classes_label_, 0, "classes_label");
    classes_.setPlaceholderText(QStringLiteral("all, or 2,6"));
    classes_.setToolTip(QStringLiteral("The classes of the points to keep: numbers and ranges, as 1,3-5,9"));
    name(classes_, kKeepClasses, "keep_classes");
    classes_label_.setBuddy(&classes_);
    returns_label_.setText(QStringLiteral("returns"));
    name(returns_label_, 0, "returns_label");
    for (const ReturnsChoice& choice : returns_choices()) {
        returns_.addItem(QString::fromLatin1(choice.label.data(), static_cast<qsizetype>(choice.label.size())),
                         QString::fromLatin1(choice.value.data(), static_cast<qsizetype>(choice.value.size())));
    }
    name(returns_, kReturns, "returns");
    returns_label_.setBuddy(&returns_);
    every_label_.setText(QStringLiteral("every Nth"));
    name(every_label_, 0, "every_label");
    every_.setPlaceholderText(QStringLiteral("all"));
    every_.setToolTip(QStringLiteral("Keeps the first point and every Nth after it"));
    name(every_, kEvery, "every");
    every_label_.setBuddy(&every_);

    info_box_.setReadOnly(true);
    // A summary longer or wider than the box scrolls.
    info_box_.setLineWrapMode(QPlainTextEdit::NoWrap);
    info_box_.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    info_box_.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    info_box_.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    info_box_.setLineWidth(1);
    // The texts carry their own line breaks, measured for a narrower font: a
    // slightly smaller size keeps each of their lines on one line here.
    QFont info_font = dialog_font;
    info_font.setPointSizeF(7.5);
    info_box_.setFont(info_font);
    name(info_box_, kInfoBox, "info_box");

    const int preview_side = QFontMetrics(dialog_font).height() * kPreviewLines;
    preview_label_.setFixedSize(preview_side, preview_side);
    preview_label_.setAlignment(Qt::AlignCenter);
    preview_label_.setWordWrap(true);
    preview_label_.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    preview_label_.setToolTip(QStringLiteral("The selected file seen from above, north up"));
    name(preview_label_, kPreview, "preview");

    overwrite_.setText(QStringLiteral("overwrite"));
    name(overwrite_, kOverwrite, "overwrite");
    force_label_.setText(QStringLiteral("force to ..."));
    name(force_label_, 0, "force_label");
    force_pts_.setText(display_text(value_named(form_values(), "pts").label));
    name(force_pts_, kForcePts, "force_pts");
    force_txt_.setText(display_text(value_named(form_values(), "txt").label));
    name(force_txt_, kForceTxt, "force_txt");
    force_csv_.setText(display_text(value_named(form_values(), "csv").label));
    name(force_csv_, kForceCsv, "force_csv");
    line_end_lf_.setText(QStringLiteral("LF line ends"));
    name(line_end_lf_, kLineEndLf, "line_end_lf");
    force_xyz_.setText(QStringLiteral("XYZ"));
    name(force_xyz_, kForceXyz, "force_xyz");

    output_label_.setText(QStringLiteral("write outputs to:"));
    name(output_label_, 0, "output_label");
    output_beside_.setText(QStringLiteral("beside the input"));
    name(output_beside_, kOutputBeside, "output_beside");
    output_folder_.setText(QStringLiteral("folder ..."));
    name(output_folder_, kOutputFolder, "output_folder");
    output_group_.addButton(&output_beside_, kOutputBeside);
    output_group_.addButton(&output_folder_, kOutputFolder);
    name(output_folder_path_, 0, "output_folder_path");

    name(status_line_, kStatusLine, "status_line");
    status_line_.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_line_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_line_.setContentsMargins(3, 1, 3, 1);
    progress_bar_.setTextVisible(true);
    progress_bar_.setFormat(QStringLiteral("%p%"));
    name(progress_bar_, kProgressBar, "progress_bar");
    open_folder_.setText(QStringLiteral("Open folder"));
    open_folder_.setToolTip(QStringLiteral("Shows the folder of the last run's outputs in the file manager"));
    name(open_folder_, kOpenFolder, "open_folder");

    about_.setText(QStringLiteral("&About"));
    name(about_, kAbout, "about");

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

// Three columns over the buttons' row: the list, the options, the summary
// with its picture over the output options; below them, out of the
// scrolling part, the status line and the row of the bar and the buttons
// that start, stop and follow a run. The list and the summary take the
// room a larger window gives.
void MainDialog::lay_out() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {&browse_, &add_folder_, &delete_, &clear_}) buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(&about_);

    auto* drop_hint_layout = new QVBoxLayout(file_list_.viewport());
    drop_hint_layout->addWidget(&drop_hint_);

    // A check box or radio button answers a click on its mark and its text
    // only: each keeps its own width, so that no click lands beside them.
    auto* options = new QVBoxLayout;
    options->addWidget(&parse_label_);
    for (QRadioButton& radio : parse_radios_) options->addWidget(&radio, 0, Qt::AlignLeft);
    options->addSpacing(fontMetrics().height() / 2);
    options->addWidget(&precision_label_);
    for (QRadioButton& radio : precision_radios_) options->addWidget(&radio, 0, Qt::AlignLeft);
    options->addStretch(1);

    auto* summary = new QHBoxLayout;
    summary->addWidget(&info_box_, 1);
    summary->addWidget(&preview_label_, 0, Qt::AlignTop);

    auto* forced = new QVBoxLayout;
    forced->addWidget(&force_label_);
    for (QCheckBox* box : {&force_pts_, &force_txt_, &force_csv_, &force_xyz_}) forced->addWidget(box, 0, Qt::AlignLeft);
    forced->addStretch(1);
    auto* output = new QVBoxLayout;
    output->addWidget(&overwrite_, 0, Qt::AlignLeft);
    output->addWidget(&line_end_lf_, 0, Qt::AlignLeft);
    output->addWidget(&output_label_);
    output->addWidget(&output_beside_, 0, Qt::AlignLeft);
    output->addWidget(&output_folder_, 0, Qt::AlignLeft);
    output->addWidget(&output_folder_path_);
    output->addStretch(1);
    // Which points to keep: a label beside each field, so that three rows
    // hold it and the window still fits a small screen.
    auto* kept = new QGridLayout;
    kept->addWidget(&classes_label_, 0, 0);
    kept->addWidget(&classes_, 0, 1);
    kept->addWidget(&returns_label_, 1, 0);
    kept->addWidget(&returns_, 1, 1, Qt::AlignLeft);
    kept->addWidget(&every_label_, 2, 0);
    kept->addWidget(&every_, 2, 1);
    kept->setRowStretch(3, 1);
    auto* output_options = new QHBoxLayout;
    output_options->addLayout(output, 1);
    output_options->addLayout(kept);
    output_options->addLayout(forced);

    auto* right = new QVBoxLayout;
    right->addLayout(summary, 1);
    right->addLayout(output_options);

    auto* grid = new QGridLayout(&content_);
    grid->addLayout(buttons, 0, 0, 1, 3);
    grid->addWidget(&file_list_, 1, 0);
    grid->addLayout(options, 1, 1);
    grid->addLayout(right, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 4);
    grid->setRowStretch(1, 1);
    const int line = fontMetrics().height();
    file_list_.setMinimumSize(12 * line, 8 * line);
    info_box_.setMinimumSize(12 * line, preview_label_.height());

    scroll_.setObjectName(QStringLiteral("scroll_area"));
    scroll_.setWidgetResizable(true);
    scroll_.setFrameShape(QFrame::NoFrame);
    scroll_.setWidget(&content_);
    scroll_.setMinimumSize(16 * line, 6 * line);

    auto* run_row = new QHBoxLayout;
    run_row->addWidget(&progress_bar_, 1);
    run_row->addWidget(&open_folder_);
    run_row->addWidget(&unzip_);
    auto* window = new QVBoxLayout(this);
    window->addWidget(&scroll_, 1);
    window->addWidget(&status_line_);
    window->addLayout(run_row);
}

// As large as the controls want, as far as the screen holds it, centred; a
// smaller screen (or a larger scale) gets the scroll bars instead.
void MainDialog::fit_to_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The style's sizes, which the controls take when they are polished.
    ensurePolished();
    layout()->activate();
    // The window manager's frame is not known before the window shows: room
    // for a common one.
    const QRect available = screen->availableGeometry().adjusted(0, 0, -16, -40);
    const QSize wanted = content_.sizeHint() + QSize(layout()->contentsMargins().left() * 2 +
                                                         scroll_.verticalScrollBar()->sizeHint().width(),
                                                     status_line_.sizeHint().height() + unzip_.sizeHint().height() +
                                                         layout()->spacing() * 3 + layout()->contentsMargins().top() * 2);
    setMinimumSize(minimumSizeHint().boundedTo(available.size()));
    resize(wanted.boundedTo(available.size()).expandedTo(minimumSize()));
    move(available.topLeft() + QPoint((available.width() - width()) / 2, (available.height() - height()) / 2));
}

void MainDialog::connect_events() {
    connect(&precision_group_, &QButtonGroup::idClicked, this, &MainDialog::on_precision_clicked);
    connect(&parse_group_, &QButtonGroup::idClicked, this, &MainDialog::on_parse_string_clicked);
    connect(&force_pts_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForcePts, on); });
    connect(&force_txt_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForceTxt, on); });
    connect(&force_csv_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForceCsv, on); });
    connect(&line_end_lf_, &QCheckBox::clicked, this, &MainDialog::on_line_end_clicked);
    connect(&force_xyz_, &QCheckBox::clicked, this, [this](bool on) { on_forced_format_clicked(kForceXyz, on); });
    connect(&overwrite_, &QCheckBox::clicked, this, &MainDialog::on_overwrite_clicked);
    connect(&file_list_, &QListWidget::itemSelectionChanged, this, &MainDialog::on_selection_changed);
    connect(&browse_, &QPushButton::clicked, this, &MainDialog::on_browse_clicked);
    connect(&add_folder_, &QPushButton::clicked, this, &MainDialog::on_add_folder_clicked);
    connect(&output_group_, &QButtonGroup::idClicked, this, &MainDialog::on_output_clicked);
    connect(&open_folder_, &QPushButton::clicked, this, &MainDialog::on_open_folder_clicked);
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
    output_beside_.setChecked(true);
    output_folder_path_.setVisible(false);
    open_folder_.setEnabled(false);
    clear_preview();
}

void MainDialog::on_precision_clicked(int id) {
    for (const ValueChoice& choice : kPrecisionChoices) {
        if (choice.id != id) continue;
        options_.precision = choice.value;
        show_info(option_help("precision", choice.value));
        return;
    }
}

void MainDialog::on_parse_string_clicked(int id) {
    for (const ValueChoice& choice : kParseStringChoices) {
        if (choice.id != id) continue;
        options_.parse = choice.value;
        show_info(option_help("parse", choice.value));
        return;
    }
}

// The boxes act as one group of at most one checked box; unchecking "PTS",
// "TXT" or "CSV" returns to the file's own format.
void MainDialog::on_forced_format_clicked(int id, bool checked) {
    if (id != kForcePts) force_pts_.setChecked(false);
    if (id != kForceTxt) force_txt_.setChecked(false);
    if (id != kForceCsv) force_csv_.setChecked(false);
    if (id != kForceXyz) force_xyz_.setChecked(false);
    if (id == kForceXyz) {
        // XYZ is plain text by another name; the box stays disabled.
        options_.force = "txt";
        show_info("Unzipping to XYZ.");
    } else if (!checked) {
        options_.force.reset();
        show_info("Unzipping to original format.");
    } else {
        const char* form = id == kForcePts ? "pts" : id == kForceCsv ? "csv" : "txt";
        options_.force = form;
        show_info(option_help("force", form));
    }
}

void MainDialog::on_line_end_clicked(bool checked) {
    const OptionValue& line_end = value_named(line_end_values(), checked ? "lf" : "crlf");
    if (checked) {
        options_.line_end = std::string(line_end.name);
    } else {
        options_.line_end.reset();
    }
    show_info("Lines end in " + std::string(line_end.description) + ".");
}

void MainDialog::on_overwrite_clicked(bool checked) {
    options_.overwrite = checked;
    show_info(checked ? "Overwrite existing files." : "Do not overwrite existing files.");
}

// With several lines selected, the line with the keyboard focus is summarised.
void MainDialog::on_selection_changed() {
    info_box_.clear();
    if (file_list_.selectionModel()->selectedIndexes().isEmpty()) {
        clear_preview();
        return;
    }
    const int index = file_list_.currentRow();
    std::string text;
    if (index >= 0 && static_cast<size_t>(index) < list_.size()) {
        text.append(printable_text(list_.path(static_cast<size_t>(index))));
        text.append("\r\n");
    }
    // -1: none, out of range
    if (summarize(list_, static_cast<size_t>(index), text))
        text += coordinate_system_line(list_, static_cast<size_t>(index));
    show_info(text);
    request_preview(index);
}

// Only a regular file is looked at: a named pipe's bytes belong to its one reader.
void MainDialog::request_preview(int index) {
    if (index < 0 || static_cast<size_t>(index) >= list_.size()) {
        clear_preview();
        return;
    }
    const std::string path(list_.path(static_cast<size_t>(index)));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        clear_preview(QStringLiteral("no picture"));
        return;
    }
    const qreal scale = devicePixelRatioF();
    const auto side = static_cast<uint32_t>(std::clamp<qreal>(preview_label_.contentsRect().width() * scale, 1,
                                                               kLargestTopView));
    preview_request_ = preview_.request(path, side, side);
    preview_label_.setPixmap(QPixmap());
    preview_label_.setText(QStringLiteral("..."));
}

void MainDialog::clear_preview(const QString& text) {
    preview_.cancel();
    preview_request_ = 0;
    preview_label_.setPixmap(QPixmap());
    preview_label_.setText(text);
}

void MainDialog::take_preview() {
    std::optional<TopViewWorker::Picture> picture = preview_.take();
    if (!picture || picture->request != preview_request_) return;
    preview_request_ = 0;
    const QImage image = image_of(picture->view);
    if (image.isNull()) {
        preview_label_.setPixmap(QPixmap());
        preview_label_.setText(QStringLiteral("no picture"));
        preview_label_.setToolTip(display_text(picture->message));
    } else {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        preview_label_.setPixmap(pixmap);
        QString tip = QStringLiteral("The selected file seen from above, north up");
        if (!picture->message.empty()) tip += "\n" + display_text(picture->message);
        preview_label_.setToolTip(tip);
    }
    emit preview_shown();
}

void MainDialog::on_browse_clicked() {
    const std::vector<std::string> paths = choose_files_(*this, QString::fromLatin1(kFileFilter));
    if (paths.empty()) return;
    for (const std::string& path : paths) list_.add(path);
    refill_list_box();
}

void MainDialog::on_add_folder_clicked() {
    const std::string folder = choose_folder_(*this, QString::fromLatin1(kAddFolderCaption));
    if (!folder.empty()) add_inputs({folder});
}

// "folder ..." asks for the folder each time it is clicked; a folder dialog
// cancelled leaves the choice as it was.
void MainDialog::on_output_clicked(int id) {
    if (id == kOutputFolder) {
        const std::string folder = choose_folder_(*this, QString::fromLatin1(kOutputFolderCaption));
        if (folder.empty()) {
            (options_.output_dir ? output_folder_ : output_beside_).setChecked(true);
            return;
        }
        options_.output_dir = std::filesystem::path(folder);
        const QString shown = display_text(printable_text(folder));
        output_folder_path_.setText(shown);
        output_folder_path_.setToolTip(shown);
        output_folder_path_.setVisible(true);
        show_info("Outputs are written into the folder\r\n" + printable_text(folder) +
                  "\r\n(made when missing), under the names they\r\nwould have beside their inputs.");
    } else {
        options_.output_dir.reset();
        output_folder_path_.setVisible(false);
        show_info("Outputs are written beside their inputs.");
    }
}

void MainDialog::on_open_folder_clicked() {
    if (folder_to_open_.empty()) return;
    if (!open_url_(url_of_path(folder_to_open_))) {
        show_status("ERROR: cannot open the folder '" + printable_text(folder_to_open_) + "'.");
    }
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
    refill_list_box();
}

// The same button starts a run and, while one is on, cancels it.
void MainDialog::on_unzip_clicked() {
    press_run_button(run_ != nullptr, [this] { cancel_run(); }, [this] { start_run(); },
                     [this](const std::string& line) {
                         run_.reset();
                         show_running(false);
                         WidgetStatusLine(status_line_).set_text(line);
                     });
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
    const ReturnsChoice& returns = returns_choices()[static_cast<size_t>(std::max(returns_.currentIndex(), 0))];
    const SelectionFields fields{classes_.text().toStdString(), returns.value, every_.text().toStdString()};
    if (const std::optional<std::string> refusal = read_selection(fields, options_.selection)) {
        WidgetStatusLine(status_line_).set_text(printable_text(*refusal));
        return;
    }
    folder_to_open_.clear();
    open_folder_.setEnabled(false);
    status_text_.clear();
    rate_text_.clear();
    cancelled_ = false;
    run_started_ = clock_();
    // The run's thread only posts: the report is taken on this thread.
    run_ = std::make_unique<BackgroundConversion>(
        list_, options_, [this] { QMetaObject::invokeMethod(this, "take_run_report", Qt::QueuedConnection); },
        progress_hook_);
    show_running(true);
}

void MainDialog::cancel_run() {
    if (!run_) return;
    cancelled_ = true;
    run_->cancel();
}

void MainDialog::take_run_report() {
    if (run_ && run_->take_and_show([this](const BackgroundConversion::Report& report) { show_report(report); }))
        end_run();
}

void MainDialog::show_report(const BackgroundConversion::Report& report) {
    if (!report.texts.empty()) show_status(report.texts.back());
    for (const BackgroundConversion::FileEnd& end : report.files) {
        mark_line(end);
        if (folder_to_open_.empty() && !end.output.empty()) folder_to_open_ = folder_of(end.output);
    }
    if (report.progress) show_progress(clamped(report.run_done), clamped(report.run_total));
}

void MainDialog::show_status(const std::string& text) {
    status_text_ = text;
    WidgetStatusLine(status_line_).set_text(status_text_ + rate_text_);
}

// The bar in thousands of points, which the widget's int holds; the status
// line with the run's rate and time left from a second of it on, as the
// command line's progress line; the window's title with the percentage,
// which a task bar shows.
void MainDialog::show_progress(int64_t done, int64_t total) {
    WidgetProgressBar bar(progress_bar_);
    bar.set_range(0, total / 1000);
    bar.set_position(done / 1000);
    const int percent = percent_of(done, total);
    setWindowTitle(QStringLiteral("%1% - Tavrine").arg(percent));
    const double seconds = std::chrono::duration<double>(clock_() - run_started_).count();
    if (const std::optional<ProgressRate> rate = progress_rate(done, total, seconds)) {
        rate_text_ = " - " + count_text(rate->points_per_second) + " points/s, " + duration_text(rate->seconds_left) +
                     " left";
        show_status(status_text_);
    }
}

void MainDialog::end_run() {
    run_->wait();
    // What the run reported after the last notice was taken.
    show_report(run_->take());
    run_.reset();
    show_running(false);
    setWindowTitle(QStringLiteral("Tavrine"));
    // The closing line alone: the run's rate is over.
    rate_text_.clear();
    show_status(status_text_);
    // A file that failed or ended early never wrote all the points the bar
    // counted on: the run that went through its list ends full, and the
    // one stopped midway empty. An empty range would show a busy bar.
    WidgetProgressBar bar(progress_bar_);
    const int top = std::max(progress_bar_.maximum(), 1);
    bar.set_range(0, top);
    bar.set_position(cancelled_ ? 0 : top);
    // With an output folder, that one, whatever became of the files.
    if (options_.output_dir) folder_to_open_ = absolute_path(options_.output_dir->string());
    open_folder_.setEnabled(!folder_to_open_.empty());
    emit run_finished();
}

void MainDialog::show_running(bool running) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{&browse_, &add_folder_, &delete_, &clear_, &file_list_, &overwrite_,
                                         &line_end_lf_, &force_pts_, &force_txt_, &force_csv_, &output_beside_,
                                         &output_folder_}) {
        control->setEnabled(!running);
    }
    for (QRadioButton& radio : parse_radios_) radio.setEnabled(!running);
    for (QRadioButton& radio : precision_radios_) radio.setEnabled(!running);
    for (QWidget* control : std::initializer_list<QWidget*>{&classes_, &returns_, &every_}) control->setEnabled(!running);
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
    if (watched == &file_list_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            on_delete_clicked();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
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
void MainDialog::mark_line(const BackgroundConversion::FileEnd& end) {
    QListWidgetItem* line = file_list_.item(static_cast<int>(end.index));
    const std::optional<Mark> mark = mark_of(end.outcome);
    if (line == nullptr || !mark || end.index >= list_.size()) return;
    std::string tip = printable_text(list_.path(end.index)) + "\n" + mark->outcome;
    for (const std::string& message : end.messages) tip += "\n" + message;
    line->setIcon(style()->standardIcon(mark->icon));
    line->setToolTip(display_text(tip));
    line->setData(kOutcomeRole, QString::fromLatin1(mark->outcome));
}

void MainDialog::clear_marks() {
    for (int i = 0; i < file_list_.count(); ++i) {
        QListWidgetItem* line = file_list_.item(i);
        line->setIcon(QIcon());
        line->setToolTip(display_text(printable_text(list_.path(static_cast<size_t>(i)))));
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
    {
        const QSignalBlocker quiet(file_list_);
        file_list_.clear();
        const std::vector<std::string> names = list_line_names(list_);
        for (size_t i = 0; i < list_.size(); ++i) {
            file_list_.addItem(display_text(names[i]));
            file_list_.item(static_cast<int>(i))->setToolTip(display_text(printable_text(list_.path(i))));
        }
    }
    drop_hint_.setVisible(list_.empty());
    // No line is selected any more: no file's picture is wanted.
    clear_preview();
}

}  // namespace tavrine
