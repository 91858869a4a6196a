// The dialog on its real widgets: every control is reached by object name and
// driven by mouse and key events, the file dialog is replaced through its seam.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavrine/header_summary.h"
#include "tavrine/option_values.h"
#include "gui/about_dialog.h"
#include "gui/converter_app.h"
#include "gui/dialog_units.h"
#include "gui/file_arguments.h"
#include "gui/file_names.h"
#include "gui/interruption_watcher.h"
#include "gui/main_dialog.h"
#include "gui/widget_progress_bar.h"
#include "tests/gui/dialog_session.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

constexpr const char* kDescription =
    "The Tavrine decompressor turns KVR\r\nor LAS files back into verbose PTS, PTX,\r\n"
    "or TXT files for easier handling with ASCII\r\nbased processing workflows.";

const char* const kParseRadios[] = {"parse_xyz", "parse_xyzi", "parse_xyzirgb", "parse_xyzrgb", "parse_original"};
const char* const kPrecisionRadios[] = {"precision_cm",      "precision_mm",       "precision_0_1_mm",
                                        "precision_0_01_mm", "precision_0_001_mm", "precision_original"};

// The texts are quoted with CR LF line ends; the text widget holds LF.
QString shown(const QString& text) {
    QString result = text;
    return result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A temporary folder that may hold names that are not UTF-8, which
// QTemporaryDir does not remove: it lists them as QStrings.
struct ByteNamedDir {
    QTemporaryDir dir;
    ByteNamedDir() { dir.setAutoRemove(false); }
    ~ByteNamedDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_of(dir.path()), ignored);
    }
};


// An input as a batch meets it, by letter: w a whole LAS file, c a KVR file
// cut short, m a missing file, n a file that is no LAS file, e a LAS file
// whose output exists. Answers its path and the mark its line must get
// (empty: none): the outcome, then the file's messages, a line each.
std::pair<std::string, QString> make_input(const QTemporaryDir& dir, QChar kind, int index) {
    const QString name = QStringLiteral("f%1.%2").arg(index).arg(kind == 'c' ? "kvr" : "las");
    const std::string path = path_of(dir.filePath(name));
    switch (kind.toLatin1()) {
        case 'w':
            write_las(dir.filePath(name), 3);
            return {path, QString()};
        case 'c': {
            KvrFileBuilder kvr(1, 2);
            kvr.las.points = KvrFileBuilder::walk_points(50, 77);
            kvr.descriptor.chunk_size = 10;
            const KvrLayout layout = kvr.build();
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            // Inside the raw first point of chunk 3: 30 points remain.
            file.write(reinterpret_cast<const char*>(layout.bytes.data()), layout.chunk_starts[3] + 5);
            return {path, QStringLiteral("incomplete\nWARNING: found no VLR with PTS or PTX info.\n"
                                         "WARNING: end-of-file after 30 of 50 points")};
        }
        case 'm':
            return {path, QStringLiteral("failed\nERROR: cannot open file '%1'\nERROR: cannot open file.").arg(q(path))};
        case 'n': {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("not a point cloud at all");
            return {path, QStringLiteral("failed\nERROR: reading header.version_major\nERROR: cannot open file.")};
        }
        default: {
            write_las(dir.filePath(name), 3);
            QFile output(dir.filePath(QStringLiteral("f%1.pts").arg(index)));
            output.open(QIODevice::WriteOnly);
            output.write("keep me");
            return {path, QStringLiteral("skipped (existing output)\nWARNING: file exists, enable overwrite.")};
        }
    }
}

// A line's mark as the tests compare it: empty, or the outcome and the
// tooltip after its first line (the file's path, the whole tooltip of a
// line without a mark), which must come with an icon.
QString mark_of(const QListWidgetItem& line) {
    const QString outcome = line.data(MainDialog::kOutcomeRole).toString();
    const QString path = line.toolTip().section('\n', 0, 0);
    if (path.isEmpty() || !path.endsWith(line.text().section(QString::fromUtf8(" \u2014 "), 0, 0)))
        return QStringLiteral("(no path) ") + line.toolTip();
    const QString mark = line.toolTip().mid(path.size() + 1);
    if (outcome.isEmpty() && mark.isEmpty() && line.icon().isNull()) return QString();
    if (line.icon().isNull()) return QStringLiteral("(no icon) ") + mark;
    if (!mark.startsWith(outcome + "\n")) return QStringLiteral("(outcome %1) ").arg(outcome) + mark;
    return mark;
}

QStringList marks(QListWidget& box) {
    QStringList result;
    for (int i = 0; i < box.count(); ++i) result << mark_of(*box.item(i));
    return result;
}

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { session_ = std::make_unique<Session>(); }
    void cleanup() { session_.reset(); }

    void progress_bar_adapter_data();
    void progress_bar_adapter();
    void dialog_units_data();
    void dialog_units();
    void start_state();
    void option_controls_data();
    void option_controls();
    void forced_format_group_data();
    void forced_format_group();
    void overwrite_box_data();
    void overwrite_box();
    void line_end_box_data();
    void line_end_box();
    void browse_adds_each_file_once();
    void delete_selected_lines_data();
    void delete_selected_lines();
    void clear_empties_list();
    void summary_of_focus_line_data();
    void summary_of_focus_line();
    void unzip_converts_every_file_data();
    void unzip_converts_every_file();
    void unzip_write_failure_marks_its_line();
    void a_run_says_what_became_of_its_files_data();
    void a_run_says_what_became_of_its_files();
    void marks_go_when_a_run_starts_or_the_list_changes();
    void file_arguments_are_taken_as_bytes_data();
    void file_arguments_are_taken_as_bytes();
    void names_that_are_not_utf8_are_kept_and_shown_escaped_data();
    void names_that_are_not_utf8_are_kept_and_shown_escaped();
    void a_program_started_on_such_a_name_converts_it_data();
    void a_program_started_on_such_a_name_converts_it();
    void a_signal_ends_the_program_whatever_window_is_open_data();
    void a_signal_ends_the_program_whatever_window_is_open();
    void unzip_on_empty_list_changes_nothing();
    void two_inputs_with_one_output_name_are_refused();
    void a_selection_keeps_the_points_asked_for_data();
    void a_selection_keeps_the_points_asked_for();
    void a_refused_selection_starts_no_run_data();
    void a_refused_selection_starts_no_run();
    void escape_closes_dialog();
    void run_held_midway_leaves_the_window_answering();
    void stopping_a_run_keeps_only_finished_outputs_data();
    void stopping_a_run_keeps_only_finished_outputs();
    void files_from_the_command_line_and_drops_are_listed();
    void help_prints_and_exits();
    void a_signal_mid_run_removes_the_temporary_output();
    void about_box_data();
    void about_box();
    void converter_app_owns_options_and_list();

private:
    std::unique_ptr<Session> session_;
};

void MainDialogTest::progress_bar_adapter_data() {
    QTest::addColumn<qint64>("high");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    constexpr int kMax = std::numeric_limits<int>::max();
    QTest::newRow("small file") << qint64(0) << qint64(0) << 0 << 0;
    QTest::newRow("middle") << qint64(120) << qint64(60) << 120 << 60;
    QTest::newRow("end") << qint64(120) << qint64(120) << 120 << 120;
    // A damaged header can announce up to 2^64 points: the range must not
    // wrap around to a negative int.
    QTest::newRow("beyond int") << qint64(18'446'744'073'709'551) << qint64(5'000'000'000) << kMax << kMax;
}

// The run's counts are 64-bit; the widget counts in int.
void MainDialogTest::progress_bar_adapter() {
    QFETCH(qint64, high);
    QFETCH(qint64, position);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QProgressBar bar;
    WidgetProgressBar progress(bar);
    progress.set_position(0);
    progress.set_range(0, high);
    progress.set_position(position);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), maximum);
    QCOMPARE(bar.value(), value);
}

void MainDialogTest::dialog_units_data() {
    QTest::addColumn<int>("base_width");
    QTest::addColumn<int>("base_height");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Quarters and eighths of the base round to nearest, halves upwards.
    QTest::newRow("whole") << 6 << 13 << 8 << 12 << 13;
    QTest::newRow("above half") << 7 << 13 << 1 << 2 << 2;          // 1.75, 1.625
    QTest::newRow("exact halves") << 6 << 13 << 3 << 5 << 5;        // 4.5, 4.875
    QTest::newRow("dialog width") << 7 << 13 << 320 << 560 << 520;  // 560, 520
    QTest::newRow("below half") << 7 << 13 << 263 << 460 << 427;    // 460.25, 427.375
    QTest::newRow("half of height") << 7 << 12 << 1 << 2 << 2;      // 1.75, 1.5
    QTest::newRow("zero base clamps") << 0 << 0 << 8 << 2 << 1;
}

void MainDialogTest::dialog_units() {
    QFETCH(int, base_width);
    QFETCH(int, base_height);
    QFETCH(int, units);
    QFETCH(int, x);
    QFETCH(int, y);
    const DialogUnits converter(base_width, base_height);
    QCOMPARE(converter.x(units), x);
    QCOMPARE(converter.y(units), y);
    QCOMPARE(converter.rect(units, units, units, units), QRect(x, y, x, y));
}

void MainDialogTest::start_state() {
    Session& s = *session_;
    QCOMPARE(s.dialog.windowTitle(), QStringLiteral("Tavrine"));
    // Any size the user likes, down to a minimum that a small screen holds.
    QCOMPARE(s.dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(s.dialog.minimumSize().width() < s.dialog.width());
    QVERIFY(s.control<QPushButton>("unzip").isDefault());
    QVERIFY(s.control<QRadioButton>("output_beside").isChecked());
    QVERIFY(!s.control<QPushButton>("open_folder").isEnabled());
    QVERIFY(s.control<QLabel>("drop_hint").isVisible());
    QVERIFY(s.control<QProgressBar>("progress_bar").isTextVisible());
    QVERIFY(!s.options.output_dir.has_value());
    QVERIFY(!s.dialog.windowIcon().pixmap(32, 32).isNull());

    for (const char* name : kParseRadios)
        QCOMPARE(s.control<QRadioButton>(name).isChecked(), QByteArray(name) == "parse_original");
    for (const char* name : kPrecisionRadios)
        QCOMPARE(s.control<QRadioButton>(name).isChecked(), QByteArray(name) == "precision_original");
    for (const char* name : {"force_pts", "force_txt", "force_csv", "force_xyz", "overwrite", "line_end_lf"})
        QVERIFY2(!s.control<QCheckBox>(name).isChecked(), name);
    QVERIFY(!s.options.line_end.has_value());
    QVERIFY(s.control<QCheckBox>("force_pts").isEnabled());
    QVERIFY(!s.control<QCheckBox>("force_xyz").isEnabled());
    QCOMPARE(s.info(), shown(kDescription));
    QVERIFY(s.control<QLabel>("status_line").text().isEmpty());

    auto& box = s.control<QListWidget>("file_list");
    QCOMPARE(box.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(box.count(), 0);

    QCOMPARE(s.dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(s.control<QAction>("about_command").text(), QStringLiteral("&About tavrine..."));

    QCOMPARE(q(s.options.precision), QStringLiteral("original"));
    QCOMPARE(q(s.options.parse), QStringLiteral("original"));
    QVERIFY(!s.options.force.has_value());
    QVERIFY(!s.options.overwrite);
    // Each radio stands for a value the library takes, and shows its label.
    for (const char* radio : kPrecisionRadios) QVERIFY2(!s.control<QRadioButton>(radio).text().isEmpty(), radio);
    for (const char* radio : kParseRadios) QVERIFY2(!s.control<QRadioButton>(radio).text().isEmpty(), radio);
    QCOMPARE(s.control<QRadioButton>("precision_0_1_mm").text(), QStringLiteral("0.1 mm"));
}

void MainDialogTest::option_controls_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("is_precision");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("parse_string");
    QTest::addColumn<QString>("text");

    const auto precision = [](const char* radio, const char* value, const char* text) {
        QTest::newRow(radio) << radio << true << value << QString() << text;
    };
    precision("precision_cm", "cm",
              "Coordinates are written with 1 centimeter\r\nprecision, which equals 0.01 meters.");
    precision("precision_mm", "mm",
              "Coordinates are written with 1 millimeter\r\nprecision, which equals 0.001 meters.");
    precision("precision_0_1_mm", "0.1mm",
              "Coordinates are written with 0.1 millimeter\r\nprecision, which equals 0.0001 meters.");
    precision("precision_0_01_mm", "0.01mm",
              "Coordinates are written with 10 micrometer\r\nprecision, which equals 0.00001 meters.");
    precision("precision_0_001_mm", "0.001mm",
              "Coordinates are written with 1 micrometer\r\nprecision, which equals 0.000001 meters.");
    precision("precision_original", "original",
              "The coordinates are written with the full\r\nprecision stored in the KVR/LAS files.");

    const auto parse = [](const char* radio, const char* value, const char* text) {
        QTest::newRow(radio) << radio << false << QString() << value << text;
    };
    parse("parse_xyz", "xyz", "Only the xyz coordinates are written.");
    parse("parse_xyzi", "xyzi", "Only the xyz coordinates and the\r\nintensities are written.");
    parse("parse_xyzirgb", "xyziRGB", "The xyz coordinates, the intensities, and\r\nthe RGB colors are written.");
    parse("parse_xyzrgb", "xyzRGB", "The xyz coordinates and the RGB colors\r\nare written.");
    parse("parse_original", "original", "The xyziRGB information actually stored\r\nin the KVR/LAS file is written.");
}

// Each radio sets its own option only, explains itself, and stays the one
// checked radio of its own group without touching the other group. The
// "original" rows click an already checked radio, which must set its value
// again.
void MainDialogTest::option_controls() {
    QFETCH(QString, radio);
    QFETCH(bool, is_precision);
    QFETCH(QString, precision);
    QFETCH(QString, parse_string);
    QFETCH(QString, text);
    Session& s = *session_;
    s.options.precision = "unchanged";
    s.options.parse = "unchanged";

    const QByteArray name = radio.toLatin1();
    QTest::mouseClick(&s.control<QRadioButton>(name.constData()), Qt::LeftButton);

    QCOMPARE(s.info(), shown(text));
    if (is_precision) {
        QCOMPARE(q(s.options.precision), precision);
        QCOMPARE(q(s.options.parse), QStringLiteral("unchanged"));
    } else {
        QCOMPARE(q(s.options.parse), parse_string);
        QCOMPARE(q(s.options.precision), QStringLiteral("unchanged"));
    }
    for (const char* other : kPrecisionRadios) {
        const bool expected = is_precision ? name == other : QByteArray(other) == "precision_original";
        QVERIFY2(s.control<QRadioButton>(other).isChecked() == expected, other);
    }
    for (const char* other : kParseRadios) {
        const bool expected = is_precision ? QByteArray(other) == "parse_original" : name == other;
        QVERIFY2(s.control<QRadioButton>(other).isChecked() == expected, other);
    }
}

void MainDialogTest::forced_format_group_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("pts_checked");
    QTest::addColumn<bool>("txt_checked");
    QTest::addColumn<bool>("csv_checked");
    QTest::addColumn<QString>("forced");  // empty: none
    QTest::addColumn<QString>("text");

    const QStringList pts{"force_pts"}, txt{"force_txt"}, csv{"force_csv"}, xyz{"force_xyz"};
    QTest::newRow("PTS") << pts << true << false << false << "pts" << "Force unzipping to PTS.";
    QTest::newRow("TXT") << txt << false << true << false << "txt" << "Force unzipping to TXT.";
    QTest::newRow("PTS then TXT") << pts + txt << false << true << false << "txt" << "Force unzipping to TXT.";
    QTest::newRow("TXT then PTS") << txt + pts << true << false << false << "pts" << "Force unzipping to PTS.";
    QTest::newRow("TXT twice") << txt + txt << false << false << false << "" << "Unzipping to original format.";
    QTest::newRow("PTS twice") << pts + pts << false << false << false << "" << "Unzipping to original format.";
    QTest::newRow("disabled XYZ") << xyz << false << false << false << "" << kDescription;
    QTest::newRow("PTS then disabled XYZ") << pts + xyz << true << false << false << "pts" << "Force unzipping to PTS.";
    const char* csv_help = "Force unzipping to CSV, with a\r\nfirst line of column names.";
    QTest::newRow("CSV") << csv << false << false << true << "csv" << csv_help;
    QTest::newRow("TXT then CSV") << txt + csv << false << false << true << "csv" << csv_help;
    QTest::newRow("CSV then PTS") << csv + pts << true << false << false << "pts" << "Force unzipping to PTS.";
    QTest::newRow("CSV twice") << csv + csv << false << false << false << "" << "Unzipping to original format.";
}

void MainDialogTest::forced_format_group() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, pts_checked);
    QFETCH(bool, txt_checked);
    QFETCH(bool, csv_checked);
    QFETCH(QString, forced);
    QFETCH(QString, text);
    Session& s = *session_;

    for (const QString& box : clicks)
        QTest::mouseClick(&s.control<QCheckBox>(box.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(s.control<QCheckBox>("force_pts").isChecked(), pts_checked);
    QCOMPARE(s.control<QCheckBox>("force_txt").isChecked(), txt_checked);
    QCOMPARE(s.control<QCheckBox>("force_csv").isChecked(), csv_checked);
    QVERIFY(!s.control<QCheckBox>("force_xyz").isChecked());
    QCOMPARE(q(s.options.force.value_or("")), forced);
    QCOMPARE(s.options.force.has_value(), !forced.isEmpty());
    QCOMPARE(s.info(), shown(text));
}

void MainDialogTest::overwrite_box_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("text");
    QTest::newRow("checked") << 1 << true << "Overwrite existing files.";
    QTest::newRow("unchecked again") << 2 << false << "Do not overwrite existing files.";
}

void MainDialogTest::overwrite_box() {
    QFETCH(int, clicks);
    QFETCH(bool, overwrite);
    QFETCH(QString, text);
    Session& s = *session_;
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(&s.control<QCheckBox>("overwrite"), Qt::LeftButton);
    QCOMPARE(s.control<QCheckBox>("overwrite").isChecked(), overwrite);
    QCOMPARE(s.options.overwrite, overwrite);
    QCOMPARE(s.info(), shown(text));
}

void MainDialogTest::line_end_box_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("line_end");  // empty: none, the default
    QTest::addColumn<QString>("text");
    QTest::newRow("checked") << 1 << "lf" << "Lines end in LF alone, as Unix tools expect.";
    QTest::newRow("unchecked again") << 2 << "" << "Lines end in CR LF (default).";
}

void MainDialogTest::line_end_box() {
    QFETCH(int, clicks);
    QFETCH(QString, line_end);
    QFETCH(QString, text);
    Session& s = *session_;
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(&s.control<QCheckBox>("line_end_lf"), Qt::LeftButton);
    QCOMPARE(s.control<QCheckBox>("line_end_lf").isChecked(), !line_end.isEmpty());
    QCOMPARE(q(s.options.line_end.value_or("")), line_end);
    QCOMPARE(s.options.line_end.has_value(), !line_end.isEmpty());
    QCOMPARE(s.info(), shown(text));
}

void MainDialogTest::browse_adds_each_file_once() {
    Session& s = *session_;
    s.browse({"/data/north/a.kvr", "/data/south/b.las"});
    s.browse({"/data/north/a.kvr", "/data/south/b.las"});
    QCOMPARE(s.filter_seen,
             QStringLiteral("Point clouds (*.las *.kvr *.LAS *.KVR);;KVR (*.kvr *.KVR);;LAS (*.las *.LAS)"));
    QCOMPARE(s.lines(), (QStringList{"a.kvr", "b.las"}));

    // A same-named file of another folder is another entry; the order is the
    // order of adding, and the folders tell the two lines apart.
    s.browse({"/data/south/a.kvr", "/data/north/a.kvr"});
    QCOMPARE(s.lines(), (QStringList{QString::fromUtf8("a.kvr \u2014 north"), "b.las",
                                     QString::fromUtf8("a.kvr \u2014 south")}));
    QCOMPARE(s.list.size(), size_t{3});
    QCOMPARE(q(s.list.path(2)), QStringLiteral("/data/south/a.kvr"));

    s.browse({});  // cancelled
    QCOMPARE(s.browse_count, 4);
    QCOMPARE(s.list.size(), size_t{3});
    QCOMPARE(s.lines().size(), 3);
}

void MainDialogTest::delete_selected_lines_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("by_key");  // the Delete key in the list, else the button
    const struct {
        const char* name;
        QList<int> selected;
        QStringList remaining;
    } rows[] = {
        {"lines 2 and 4 of five", {1, 3}, {"a.las", "c.las", "e.las"}},
        {"first and last", {0, 4}, {"b.las", "c.las", "d.las"}},
        {"all five", {0, 1, 2, 3, 4}, {}},
        {"nothing selected", {}, {"a.las", "b.las", "c.las", "d.las", "e.las"}},
    };
    for (const auto& row : rows) {
        QTest::newRow(row.name) << row.selected << row.remaining << false;
        QTest::addRow("%s, Delete key", row.name) << row.selected << row.remaining << true;
    }
}

void MainDialogTest::delete_selected_lines() {
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, remaining);
    QFETCH(bool, by_key);
    Session& s = *session_;
    s.browse({"/d/a.las", "/d/b.las", "/d/c.las", "/d/d.las", "/d/e.las"});
    for (int line : selected) s.click_line(line, Qt::ControlModifier);

    if (by_key) {
        QTest::keyClick(&s.control<QListWidget>("file_list"), Qt::Key_Delete);
    } else {
        QTest::mouseClick(&s.control<QPushButton>("delete"), Qt::LeftButton);
    }

    QCOMPARE(s.lines(), remaining);
    QCOMPARE(s.list.size(), static_cast<size_t>(remaining.size()));
    for (int i = 0; i < remaining.size(); ++i)
        QCOMPARE(q(s.list.path(static_cast<size_t>(i))), "/d/" + remaining[i]);
}

void MainDialogTest::clear_empties_list() {
    Session& s = *session_;
    s.browse({"/d/a.las", "/d/b.las"});
    QTest::mouseClick(&s.control<QPushButton>("clear"), Qt::LeftButton);
    QVERIFY(s.lines().isEmpty());
    QCOMPARE(s.list.size(), size_t{0});

    // Files listed before the clear can be listed again.
    s.browse({"/d/b.las"});
    QCOMPARE(s.lines(), QStringList{"b.las"});
}

void MainDialogTest::summary_of_focus_line_data() {
    QTest::addColumn<QList<int>>("clicks");  // the first plain, the others with Ctrl
    QTest::addColumn<int>("moved_away");      // line whose file goes after listing, or -1
    QTest::addColumn<int>("focus");           // line summarised, or -1 for an empty box
    QTest::addColumn<QString>("report");      // expected text after the path line

    QTest::newRow("one selected") << QList<int>{0} << -1 << 0 << "LAS version: 1.2\r\n";
    QTest::newRow("two selected, focus on the second") << QList<int>{0, 1} << -1 << 1 << "LAS version: 1.2\r\n";
    QTest::newRow("moved away after listing") << QList<int>{1} << 1 << 1 << "ERROR: cannot open file.";
    QTest::newRow("selection undone") << QList<int>{0, 0} << -1 << -1 << "";
}

// The box shows the focus line's path, a line break and its report; the
// points of the two files differ, so a report of the wrong line shows.
void MainDialogTest::summary_of_focus_line() {
    QFETCH(QList<int>, clicks);
    QFETCH(int, moved_away);
    QFETCH(int, focus);
    QFETCH(QString, report);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString paths[] = {dir.filePath("a.las"), dir.filePath("b.las")};
    const int counts[] = {3, 5};
    for (int i = 0; i < 2; ++i) QVERIFY(write_las(paths[i], counts[i]));
    s.browse({path_of(paths[0]), path_of(paths[1])});
    if (moved_away >= 0) QVERIFY(QFile::rename(paths[moved_away], dir.filePath("elsewhere.las")));

    for (int i = 0; i < clicks.size(); ++i) s.click_line(clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);

    if (focus < 0) {
        QCOMPARE(s.info(), QString());
        return;
    }
    const QString expected_start = paths[focus] + "\n" + shown(report);
    QVERIFY2(s.info().startsWith(expected_start), qPrintable(s.info()));
    if (moved_away >= 0) {
        QCOMPARE(s.info(), expected_start);
    } else {
        const QString count_line = QStringLiteral("\nnumber of point records %1\n").arg(counts[focus]);
        QVERIFY2(s.info().contains(count_line), qPrintable(s.info()));
        std::string full;
        summarize(s.list, static_cast<size_t>(focus), full);
        // Under the report, the file's coordinate system: these state none.
        full += "coordinate system: none\r\n";
        QCOMPARE(s.info(), paths[focus] + "\n" + shown(q(full)));
    }
}

void MainDialogTest::unzip_converts_every_file_data() {
    QTest::addColumn<bool>("by_enter");
    QTest::newRow("UNZIP clicked") << false;
    QTest::newRow("Enter in the file list") << true;
}

// Two files, the second large enough for a progress range of 2: the outputs
// appear beside the inputs, the status line ends with the time taken and the
// bar stands at its end. The list is left as it was.
void MainDialogTest::unzip_converts_every_file() {
    QFETCH(bool, by_enter);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_las(dir.filePath("small.las"), 3));
    QVERIFY(write_las(dir.filePath("large.las"), 2500));
    s.browse({path_of(dir.filePath("small.las")), path_of(dir.filePath("large.las"))});

    if (by_enter) {
        auto& box = s.control<QListWidget>("file_list");
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
    } else {
        QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);
    }
    QVERIFY(s.wait_for_run_end());

    const struct {
        const char* name;
        int points;
    } outputs[] = {{"small.pts", 3}, {"large.pts", 2500}};
    for (const auto& output : outputs) {
        QFile file(dir.filePath(output.name));
        QVERIFY2(file.open(QIODevice::ReadOnly), output.name);
        const QByteArray content = file.readAll();
        QCOMPARE(content.count('\n'), output.points + 1);  // count line, then one line per point
        QCOMPARE(content.left(content.indexOf("\r\n")).trimmed(), QByteArray::number(output.points));
    }
    const QString status = s.control<QLabel>("status_line").text();
    QVERIFY2(QRegularExpression(QStringLiteral("^took [0-9]+\\.[0-9] secs\\.$")).match(status).hasMatch(),
             qPrintable(status));
    auto& bar = s.control<QProgressBar>("progress_bar");
    QCOMPARE(bar.maximum(), 2);
    QCOMPARE(bar.value(), bar.maximum());
    QVERIFY(s.dialog.isVisible());
    QCOMPARE(s.lines(), (QStringList{"small.las", "large.las"}));
}

// Files limited to 1000 bytes stand in for a full disk: the file's line is
// marked with the output and the reason, the status line counts it, and the
// earlier output of that name stays.
void MainDialogTest::unzip_write_failure_marks_its_line() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_las(dir.filePath("large.las"), 2500));
    {
        QFile earlier(dir.filePath("large.pts"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    s.browse({path_of(dir.filePath("large.las"))});
    QTest::mouseClick(&s.control<QCheckBox>("overwrite"), Qt::LeftButton);

    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    s.unzip_and_wait();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    QCOMPARE(without_time(s.control<QLabel>("status_line").text()),
             QStringLiteral("0 of 1 file converted, 1 failed - took T secs."));
    QCOMPARE(marks(s.control<QListWidget>("file_list")),
             QStringList{QStringLiteral("failed\nWARNING: found no VLR with PTS or PTX info.\n"
                                        "ERROR: cannot write '%1': File too large")
                             .arg(dir.filePath("large.pts"))});
    QFile output(dir.filePath("large.pts"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll(), QByteArray("earlier\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"large.las", "large.pts"}));
}

void MainDialogTest::a_run_says_what_became_of_its_files_data() {
    QTest::addColumn<QString>("inputs");  // a letter each, see make_input
    QTest::addColumn<QString>("status");  // the last status line, the time as T
    QTest::newRow("every file converted") << "ww" << "took T secs.";
    QTest::newRow("a missing file") << "m" << "0 of 1 file converted, 1 failed - took T secs.";
    QTest::newRow("a KVR file cut short") << "wcw" << "2 of 3 files converted, 1 incomplete - took T secs.";
    QTest::newRow("no LAS file") << "nw" << "1 of 2 files converted, 1 failed - took T secs.";
    QTest::newRow("an existing output") << "we"
                                        << "1 of 2 files converted, 1 skipped (existing output) - took T secs.";
    QTest::newRow("every kind in a batch")
        << "wcmwencw" << "3 of 8 files converted, 2 incomplete, 2 failed, 1 skipped (existing output) - took T secs.";
}

// A run in which files go wrong never ends as if all went well: the last
// status line counts them, in full as its tooltip, and each of their lines
// carries an icon and its messages, which the next file's status line
// would otherwise have replaced.
void MainDialogTest::a_run_says_what_became_of_its_files() {
    QFETCH(QString, inputs);
    QFETCH(QString, status);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<std::string> paths;
    QStringList expected;
    for (int i = 0; i < inputs.size(); ++i) {
        const auto [path, mark] = make_input(dir, inputs[i], i);
        paths.push_back(path);
        expected << mark;
    }
    s.browse(paths);
    s.unzip_and_wait();

    auto& status_line = s.control<QLabel>("status_line");
    QCOMPARE(without_time(status_line.text()), status);
    QCOMPARE(status_line.toolTip(), status_line.text());
    QCOMPARE(marks(s.control<QListWidget>("file_list")), expected);
    // The run went through its list, whatever became of the files' points.
    auto& bar = s.control<QProgressBar>("progress_bar");
    QVERIFY(bar.maximum() > bar.minimum());
    QCOMPARE(bar.value(), bar.maximum());
    QCOMPARE(bar.text(), QStringLiteral("100%"));
}

void MainDialogTest::marks_go_when_a_run_starts_or_the_list_changes() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto [missing, missing_mark] = make_input(dir, 'm', 0);
    const auto [existing, existing_mark] = make_input(dir, 'e', 1);
    auto& box = s.control<QListWidget>("file_list");
    s.browse({missing, existing});
    s.unzip_and_wait();
    QCOMPARE(marks(box), (QStringList{missing_mark, existing_mark}));

    // The next run starts afresh: both files convert now.
    QVERIFY(write_las(dir.filePath("f0.las"), 3));
    QTest::mouseClick(&s.control<QCheckBox>("overwrite"), Qt::LeftButton);
    s.unzip_and_wait();
    QCOMPARE(without_time(s.control<QLabel>("status_line").text()), QStringLiteral("took T secs."));
    QCOMPARE(marks(box), (QStringList{"", ""}));

    // Lines that change lose their marks, also the lines that stay.
    QVERIFY(QFile::remove(dir.filePath("f0.las")));
    s.unzip_and_wait();
    QCOMPARE(marks(box), (QStringList{missing_mark, ""}));
    s.browse({path_of(dir.filePath("f2.las"))});
    QCOMPARE(marks(box), (QStringList{"", "", ""}));
    s.unzip_and_wait();
    s.click_line(2, Qt::NoModifier);
    QTest::mouseClick(&s.control<QPushButton>("delete"), Qt::LeftButton);
    QCOMPARE(marks(box), (QStringList{"", ""}));
}

void MainDialogTest::file_arguments_are_taken_as_bytes_data() {
    QTest::addColumn<QByteArrayList>("arguments");  // after the program name
    QTest::addColumn<QByteArrayList>("files");
    QTest::newRow("a name that is not UTF-8") << QByteArrayList{"--start", "\xff\xfe.las"}
                                              << QByteArrayList{"\xff\xfe.las"};
    QTest::newRow("UTF-8, a space, a dash alone")
        << QByteArrayList{"t\xc3\xa4 le.las", "-", "--start"} << QByteArrayList{"t\xc3\xa4 le.las", "-"};
    QTest::newRow("after --, options are names") << QByteArrayList{"a.las", "--", "--start", "-x.las", "--"}
                                                 << QByteArrayList{"a.las", "--start", "-x.las", "--"};
    QTest::newRow("no file") << QByteArrayList{"--start"} << QByteArrayList{};
}

// The dialog's command line keeps each name's bytes, whatever they are.
void MainDialogTest::file_arguments_are_taken_as_bytes() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, files);
    std::vector<const char*> argv;
    for (const QByteArray& argument : arguments) argv.push_back(argument.constData());
    QByteArrayList taken;
    for (const std::string& file : file_arguments(argv)) taken << QByteArray::fromStdString(file);
    QCOMPARE(taken, files);
}

void MainDialogTest::names_that_are_not_utf8_are_kept_and_shown_escaped_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("way");
    const struct {
        const char* what;
        QByteArray name;
        QString shown;
    } names[] = {
        {"not UTF-8", "\xff\xfe.las", QStringLiteral("\\xff\\xfe.las")},
        {"UTF-8, a space, a percent sign", "t\xc3\xa4 l%e.las", QString::fromUtf8("t\xc3\xa4 l%e.las")},
        {"a control character and a lone lead byte", "a\nb\xc3.las", QStringLiteral("a\\nb\\xc3.las")},
    };
    for (const auto& n : names) {
        for (const char* way : {"command line", "drop", "file dialog"}) {
            QTest::addRow("%s, %s", n.what, way) << n.name << n.shown << QString::fromLatin1(way);
        }
    }
}

// A name reaches the list as its bytes, by the command line's path (the
// application object's), a drop (a file manager's URL), or a native file
// dialog (a URL as well); its line shows it escaped, it converts, and the
// information box shows its path.
void MainDialogTest::names_that_are_not_utf8_are_kept_and_shown_escaped() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QFETCH(QString, way);
    Session& s = *session_;
    ByteNamedDir named;
    QVERIFY(named.dir.isValid());
    const std::string folder = path_of(named.dir.path());
    const std::string path = folder + "/" + name.toStdString();
    LasFileBuilder builder(2, 0);
    builder.add_point({.x = 1});
    QVERIFY(builder.write(path));
    const QUrl url = QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(q(folder), "/") + "/" +
                                       name.toPercentEncoding());

    if (way == "command line") {
        // As the program's main() takes them from argv.
        s.dialog.add_inputs(file_arguments(std::vector<const char*>{"--start", path.c_str()}));
    } else if (way == "drop") {
        QMimeData data;
        data.setUrls({url});
        QWidget* viewport = s.control<QListWidget>("file_list").viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    } else {
        s.browse({path_of_url(url)});
    }
    QCOMPARE(s.list.size(), size_t{1});
    QCOMPARE(QByteArray::fromStdString(std::string(s.list.path(0))), QByteArray::fromStdString(path));
    QCOMPARE(s.lines(), QStringList{shown});

    s.unzip_and_wait();
    QCOMPARE(without_time(s.control<QLabel>("status_line").text()), QStringLiteral("took T secs."));
    const std::string output = path.substr(0, path.size() - 3) + "pts";
    QVERIFY(::access(output.c_str(), F_OK) == 0);
    s.click_line(0, Qt::NoModifier);
    QVERIFY2(s.info().startsWith(q(folder) + "/" + shown + "\n"), qPrintable(s.info()));
}

void MainDialogTest::a_program_started_on_such_a_name_converts_it_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("UTF-8 locale") << QByteArray("C.UTF-8");
    QTest::newRow("C locale") << QByteArray("C");
}

// The program, started on a file whose name is not UTF-8 and told to convert
// it at once, writes its output; then a signal ends it.
void MainDialogTest::a_program_started_on_such_a_name_converts_it() {
#ifdef TAVRINE_THREAD_SANITIZER
    QSKIP("starts the program: not under ThreadSanitizer");
#endif
    QFETCH(QByteArray, locale);
    ByteNamedDir named;
    QVERIFY(named.dir.isValid());
    const std::string input = path_of(named.dir.path()) + "/\xff\xfe.las";
    const std::string output = path_of(named.dir.path()) + "/\xff\xfe.pts";
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < 3; ++i) builder.add_point({.x = i});
    QVERIFY(builder.write(input));

    const std::string program = TAVRINE_BINARY_DIR "/tavrine-gui";
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", locale.constData(), 1);
        ::execl(program.c_str(), program.c_str(), "--start", input.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QVERIFY(child > 0);
    // The output takes its name once it is whole. The bound only keeps a
    // broken build from hanging; the verdict never depends on it.
    bool written = false;
    for (int waited = 0; !written && waited < 60'000; ++waited) {
        written = ::access(output.c_str(), F_OK) == 0;
        int status = 0;
        if (!written && ::waitpid(child, &status, WNOHANG) != 0) break;
        if (!written) ::usleep(1000);  // polling; the verdict does not depend on it
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY2(written, "no output");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 128 + SIGTERM);
    const int fd = ::open(output.c_str(), O_RDONLY);
    QVERIFY(fd >= 0);
    char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head - 1);
    ::close(fd);
    QVERIFY(n > 0);
    QVERIFY2(QByteArray(head).startsWith("3 "), head);
}

void MainDialogTest::a_signal_ends_the_program_whatever_window_is_open_data() {
    QTest::addColumn<QStringList>("windows");  // each opened over the one before
    QTest::newRow("about box") << QStringList{"about"};
    QTest::newRow("about box from its menu entry") << QStringList{"about_command"};
    QTest::newRow("file dialog") << QStringList{"browse"};
    QTest::newRow("a message box that will not close, over the about box") << QStringList{"about", "message box"};
}

// The signal arrives, through the pipe the program's handler writes to,
// while the windows run their own event loops over the dialog's: the
// application object's run() still returns at once, every window is gone,
// and the exit status is 128 + the signal.
void MainDialogTest::a_signal_ends_the_program_whatever_window_is_open() {
    QFETCH(QStringList, windows);
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    // The ending tells every event loop of the thread to end, and no later
    // loop runs until the application's own has run once more.
    struct Restore {
        int ends[2];
        ~Restore() {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
            ::close(ends[0]);
            ::close(ends[1]);
        }
    } restore{{ends[0], ends[1]}};

    ConverterApp app;
    InterruptionWatcher watcher(ends[0], app);
    QStringList opened;
    bool stuck = false;
    std::function<void(int)> open = [&](int step) {
        QWidget* top = QApplication::activeModalWidget();
        if (top == nullptr) return;
        opened << QString::fromLatin1(top->metaObject()->className());
        if (step == windows.size()) {
            const unsigned char signal_number = SIGTERM;
            QCOMPARE(::write(ends[1], &signal_number, 1), ssize_t{1});
            return;
        }
        QTimer::singleShot(0, this, [&, step] { open(step + 1); });
        const QString& window = windows[step];
        if (window == "about") {
            QTest::mouseClick(top->findChild<QPushButton*>("about"), Qt::LeftButton);
        } else if (window == "about_command") {
            top->findChild<QAction*>("about_command")->trigger();
        } else if (window == "browse") {
            QTest::mouseClick(top->findChild<QPushButton*>("browse"), Qt::LeftButton);
        } else {
            // No escape button: it ignores a close.
            QMessageBox box(QMessageBox::Question, QStringLiteral("Tavrine"), QStringLiteral("Go on?"),
                            QMessageBox::Yes | QMessageBox::YesToAll, top);
            box.exec();
        }
    };
    QTimer::singleShot(0, this, [&] { open(0); });
    // Only keeps a broken build from hanging: every window is hidden, which
    // ends its loop; the verdict never depends on it.
    QTimer rescue;
    connect(&rescue, &QTimer::timeout, this, [&] {
        stuck = true;
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    });
    rescue.start(30'000);
    const int status = app.run();
    rescue.stop();

    QVERIFY2(!stuck, qPrintable(opened.join(' ')));
    QCOMPARE(opened.size(), windows.size() + 1);
    QCOMPARE(watcher.exit_status(status), 128 + SIGTERM);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QVERIFY2(!window->isVisible(), window->metaObject()->className());
    }
}

void MainDialogTest::unzip_on_empty_list_changes_nothing() {
    Session& s = *session_;
    auto& status = s.control<QLabel>("status_line");
    status.setText(QStringLiteral("earlier message"));
    QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);
    QCOMPARE(status.text(), QStringLiteral("earlier message"));
    QVERIFY(s.dialog.isVisible());
}

// a.las and a.kvr side by side would both become a.pts: the run is refused
// before anything is written, as the command line refuses it, whatever the
// overwrite box says.
namespace {

// Twelve points whose class is their place modulo 4, and whose return is
// their place modulo 3 plus one, of three: each selection test keeps a
// different set, and classes and returns cross.
bool write_mixed_las(const QString& path) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < 12; ++i) {
        LasBuilderPoint point;
        point.x = i;
        point.classification = static_cast<uint8_t>(i % 4);
        point.return_number = static_cast<uint8_t>(i % 3 + 1);
        point.number_of_returns = 3;
        builder.add_point(point);
    }
    return builder.write(path_of(path));
}

// The x of each point line of a PTS output, in hundredths: the points' places.
QList<int> places_in(const QByteArray& content) {
    QList<int> places;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        places << qRound(lines[i].split(' ').first().toDouble() * 100);
    }
    return places;
}

}  // namespace

void MainDialogTest::a_selection_keeps_the_points_asked_for_data() {
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("returns");  // the choice's label
    QTest::addColumn<QString>("every");
    QTest::addColumn<QList<int>>("kept");  // the places of the points kept
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing asked") << "" << "all" << "" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                   << "took T secs.";
    QTest::newRow("blanks ask nothing") << "  " << "all" << " " << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                        << "took T secs.";
    QTest::newRow("one class") << "2" << "all" << "" << QList<int>{2, 6, 10} << "3 of 12 points kept - took T secs.";
    QTest::newRow("a padded list") << " 1,3 " << "all" << "" << QList<int>{1, 3, 5, 7, 9, 11}
                                   << "6 of 12 points kept - took T secs.";
    QTest::newRow("first returns") << "" << "first" << "" << QList<int>{0, 3, 6, 9}
                                   << "4 of 12 points kept - took T secs.";
    QTest::newRow("last returns") << "" << "last" << "" << QList<int>{2, 5, 8, 11}
                                  << "4 of 12 points kept - took T secs.";
    QTest::newRow("single returns, none") << "" << "single" << "" << QList<int>{}
                                          << "0 of 12 points kept - took T secs.";
    QTest::newRow("every 5th") << "" << "all" << "5" << QList<int>{0, 5, 10} << "3 of 12 points kept - took T secs.";
    // The library takes it as no selection at all.
    QTest::newRow("every 1st keeps all") << "" << "all" << "1" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                         << "took T secs.";
    // Counted among the points the other tests keep, not the file's.
    QTest::newRow("classes, returns and every") << "1-3" << "first" << "2" << QList<int>{3, 9}
                                                << "2 of 12 points kept - took T secs.";
    QTest::newRow("classes and returns cross") << "0,3" << "last" << "" << QList<int>{8, 11}
                                               << "2 of 12 points kept - took T secs.";
}

// The dialog's fields reach the run as the command line's options would: the
// output holds the points they keep, its count line says how many, and the
// status line the points kept of those read.
void MainDialogTest::a_selection_keeps_the_points_asked_for() {
    QFETCH(QString, classes);
    QFETCH(QString, returns);
    QFETCH(QString, every);
    QFETCH(QList<int>, kept);
    QFETCH(QString, status);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_mixed_las(dir.filePath("mixed.las")));
    s.browse({path_of(dir.filePath("mixed.las"))});
    s.control<QLineEdit>("keep_classes").setText(classes);
    auto& returns_box = s.control<QComboBox>("returns");
    returns_box.setCurrentIndex(returns_box.findText(returns));
    QVERIFY(returns_box.currentIndex() >= 0);
    s.control<QLineEdit>("every").setText(every);
    s.unzip_and_wait();

    QCOMPARE(without_time(s.control<QLabel>("status_line").text()), status);
    QFile output(dir.filePath("mixed.pts"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QByteArray content = output.readAll();
    QCOMPARE(content.left(content.indexOf("\r\n")).trimmed(), QByteArray::number(kept.size()));
    QCOMPARE(places_in(content), kept);
}

void MainDialogTest::a_refused_selection_starts_no_run_data() {
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("every");
    QTest::addColumn<QString>("status");  // the library's refusal, word for word
    QTest::newRow("class above 255") << "256" << "" << "--class: '256' is not a class (0 to 255)";
    QTest::newRow("a range backwards") << "5-3" << "" << "--class: '5-3' is a range whose start is above its end";
    QTest::newRow("not a list") << "ground" << "" << "--class: 'ground' is not a number or a range of numbers";
    QTest::newRow("every 0") << "" << "0" << "--every: '0' is not a whole number of 1 or more";
    QTest::newRow("every a fraction") << "" << "2.5" << "--every: '2.5' is not a whole number of 1 or more";
    // The first field refused is named, whatever else is wrong.
    QTest::newRow("both refused") << "x" << "0" << "--class: 'x' is not a number or a range of numbers";
}

// A value the library refuses is shown as it words it, and nothing runs:
// no output, the dialog ready for the next try, the earlier selection not
// kept half-set.
void MainDialogTest::a_refused_selection_starts_no_run() {
    QFETCH(QString, classes);
    QFETCH(QString, every);
    QFETCH(QString, status);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_mixed_las(dir.filePath("mixed.las")));
    s.browse({path_of(dir.filePath("mixed.las"))});
    s.control<QLineEdit>("keep_classes").setText(classes);
    s.control<QLineEdit>("every").setText(every);
    QSignalSpy finished(&s.dialog, &MainDialog::run_finished);
    QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);

    QVERIFY(!s.dialog.running());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(s.control<QLabel>("status_line").text(), status);
    QVERIFY(s.options.selection.empty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mixed.las"});
    QCOMPARE(s.control<QPushButton>("unzip").text(), QStringLiteral("UNZIP"));
}

void MainDialogTest::two_inputs_with_one_output_name_are_refused() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_las(dir.filePath("a.las"), 3));
    QVERIFY(write_las(dir.filePath("a.kvr"), 3));
    s.browse({path_of(dir.filePath("a.las")), path_of(dir.filePath("a.kvr"))});
    QTest::mouseClick(&s.control<QCheckBox>("overwrite"), Qt::LeftButton);
    QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);
    QVERIFY(!s.dialog.running());
    const std::string folder = path_of(dir.path());
    QCOMPARE(s.control<QLabel>("status_line").text(),
             QString::fromStdString("ERROR: '" + folder + "/a.las' and '" + folder +
                                    "/a.kvr' would have the same output name in '" + folder + "'."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.kvr", "a.las"}));
}

void MainDialogTest::escape_closes_dialog() {
    Session& s = *session_;
    QTest::keyClick(&s.dialog, Qt::Key_Escape);
    QVERIFY(!s.dialog.isVisible());
    QCOMPARE(s.dialog.result(), int(QDialog::Rejected));
}

// The run's thread is held at its first progress report: the dialog's thread
// still delivers a posted event and a timer, and shows the run as on.
void MainDialogTest::run_held_midway_leaves_the_window_answering() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_las(dir.filePath("big.las"), 5000));
    s.browse({path_of(dir.filePath("big.las"))});
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(0));
    QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);
    gate.wait_for_arrivals();

    bool timer_fired = false;
    bool posted_delivered = false;
    QTimer::singleShot(0, this, [&] { timer_fired = true; });
    QMetaObject::invokeMethod(this, [&] { posted_delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(timer_fired);
    QVERIFY(posted_delivered);

    QVERIFY(s.dialog.running());
    QCOMPARE(s.control<QPushButton>("unzip").text(), QStringLiteral("Cancel"));
    QVERIFY(s.control<QPushButton>("unzip").isDefault());
    QVERIFY(s.control<QPushButton>("unzip").isEnabled());
    for (const char* name : {"browse", "delete", "clear"}) QVERIFY2(!s.control<QPushButton>(name).isEnabled(), name);
    QVERIFY(!s.control<QListWidget>("file_list").isEnabled());
    for (const char* name : kParseRadios) QVERIFY2(!s.control<QRadioButton>(name).isEnabled(), name);
    for (const char* name : kPrecisionRadios) QVERIFY2(!s.control<QRadioButton>(name).isEnabled(), name);
    for (const char* name : {"overwrite", "force_pts", "force_txt", "force_csv", "line_end_lf"}) {
        QVERIFY2(!s.control<QCheckBox>(name).isEnabled(), name);
    }
    QVERIFY(s.control<QPushButton>("about").isEnabled());

    gate.release();
    QVERIFY(s.wait_for_run_end());
    QCOMPARE(s.control<QPushButton>("unzip").text(), QStringLiteral("UNZIP"));
    QVERIFY(s.control<QListWidget>("file_list").isEnabled());
    QVERIFY(s.control<QRadioButton>("parse_xyz").isEnabled());
    QCOMPARE(entries(dir), (QStringList{"big.las", "big.pts"}));
}

void MainDialogTest::stopping_a_run_keeps_only_finished_outputs_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("held_file");
    QTest::newRow("Cancel, first of one") << "cancel" << 0;
    QTest::newRow("Escape, first of one") << "escape" << 0;
    QTest::newRow("closing the window") << "close" << 0;
    QTest::newRow("Cancel, second of three") << "cancel" << 1;
}

// A run held at a file's first report is stopped: that file's unfinished
// output goes, no temporary file stays, the files finished before keep
// theirs, and the status line says how far the run came.
void MainDialogTest::stopping_a_run_keeps_only_finished_outputs() {
    QFETCH(QString, how);
    QFETCH(int, held_file);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList inputs = held_file == 0 ? QStringList{"a.las"} : QStringList{"a.las", "b.las", "c.las"};
    std::vector<std::string> paths;
    for (const QString& name : inputs) {
        QVERIFY(write_las(dir.filePath(name), 5000));
        paths.push_back(path_of(dir.filePath(name)));
    }
    s.browse(paths);
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(held_file));
    QTest::keyClick(&s.control<QListWidget>("file_list"), Qt::Key_Return);  // the default button
    gate.wait_for_arrivals();
    QVERIFY(s.dialog.running());

    if (how == "cancel") {
        QTest::keyClick(&s.control<QListWidget>("file_list"), Qt::Key_Return);  // "Cancel" is the default now
    } else if (how == "escape") {
        QTest::keyClick(&s.dialog, Qt::Key_Escape);
    } else {
        QVERIFY(s.dialog.close());
        QVERIFY(!s.dialog.isVisible());
        QVERIFY2(!s.dialog.running(), "closing waits for the run");
    }
    QVERIFY(s.wait_for_run_end());
    if (how != "close") QVERIFY(s.dialog.isVisible());

    QStringList expected = inputs;
    if (held_file == 1) expected << "a.pts";
    expected.sort();
    QCOMPARE(entries(dir), expected);
    if (how != "close") {
        QCOMPARE(s.control<QLabel>("status_line").text(),
                 QStringLiteral("run cancelled after %1 of %2 files.").arg(held_file).arg(inputs.size()));
        // Not the share of the files finished before, as if the run had got on.
        auto& bar = s.control<QProgressBar>("progress_bar");
        QCOMPARE(bar.value(), bar.minimum());
        QCOMPARE(s.control<QPushButton>("unzip").text(), QStringLiteral("UNZIP"));
        QVERIFY(s.control<QPushButton>("browse").isEnabled());
    }
}

// Paths from the program's command line and from a drop on the file list are
// expanded as the command line expands them: a folder stands for its .las
// and .kvr files.
void MainDialogTest::files_from_the_command_line_and_drops_are_listed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    for (const char* name : {"one.las", "folder/b.kvr", "folder/a.las", "folder/notes.txt", "two.LAS"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    Session& s = *session_;
    s.dialog.add_inputs({path_of(dir.filePath("one.las")), path_of(dir.filePath("folder"))});
    QCOMPARE(s.lines(), (QStringList{"one.las", "a.las", "b.kvr"}));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath("two.LAS")), QUrl::fromLocalFile(dir.filePath("folder")),
                  QUrl(QStringLiteral("https://example.org/remote.las"))});
    QWidget* viewport = s.control<QListWidget>("file_list").viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(s.lines(), (QStringList{"one.las", "a.las", "b.kvr", "two.LAS"}));

    // The application object lists its command line's files before the dialog shows.
    ConverterApp app;
    QStringList listed;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = visible_modal<MainDialog>();
        if (dialog == nullptr) return;
        auto* box = dialog->findChild<QListWidget*>("file_list");
        for (int i = 0; i < box->count(); ++i) listed << box->item(i)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    app.run({}, {path_of(dir.filePath("folder")), path_of(dir.filePath("one.las"))});
    QCOMPARE(listed, (QStringList{"a.las", "b.kvr", "one.las"}));
}

void MainDialogTest::help_prints_and_exits() {
#ifdef TAVRINE_THREAD_SANITIZER
    QSKIP("starts the program: not under ThreadSanitizer");
#endif
    for (const char* option : {"--help", "--version"}) {
        QProcess program;
        program.start(QStringLiteral(TAVRINE_BINARY_DIR "/tavrine-gui"), {QString::fromLatin1(option)});
        QVERIFY(program.waitForFinished(60'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(out.contains(option == std::string_view("--help") ? "Usage: " : "1.0"), qPrintable(out));
    }
}

// The program, started on a file it reads from a pipe and told to convert at
// once, gets SIGTERM once its temporary output holds text: the temporary file
// goes, the window closes and the program ends with 128 + the signal.
void MainDialogTest::a_signal_mid_run_removes_the_temporary_output() {
#ifdef TAVRINE_THREAD_SANITIZER
    QSKIP("starts the program: not under ThreadSanitizer");
#endif
    std::signal(SIGPIPE, SIG_IGN);  // a child that ends early must not end the test
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < 30000; ++i) builder.add_point({.x = i, .y = 2 * i, .z = 3 * i, .intensity = 7});
    const std::vector<uint8_t> bytes = builder.build();
    const size_t fed = bytes.size() - 10000 * 20;
    const std::string input = path_of(dir.filePath("in.las"));
    QCOMPARE(::mkfifo(input.c_str(), 0600), 0);

    const std::string program = TAVRINE_BINARY_DIR "/tavrine-gui";
    const std::string errors = path_of(dir.filePath("err.log"));
    // Held open for writing before the program starts: it opens the pipe
    // without waiting, and a pipe nobody writes to would read as empty.
    const int pipe_in = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
    QVERIFY(pipe_in >= 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), "--start", input.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QVERIFY(child > 0);
    size_t written = 0;
    while (written < fed) {
        const ssize_t n = ::write(pipe_in, bytes.data() + written, fed - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    QCOMPARE(written, fed);

    // The run now holds more points than its output buffer takes: wait until
    // its temporary file has text.
    bool midway = false;
    while (!midway) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, WNOHANG), 0);
        for (const QString& name : entries(dir)) {
            if (name.startsWith('.') && QFileInfo(dir.filePath(name)).size() > 0) midway = true;
        }
        if (!midway) ::usleep(1000);  // polling; the verdict does not depend on it
    }
    QCOMPARE(::kill(child, SIGTERM), 0);
    // The handler removes the temporary file at once; only then may the run
    // read on, or it could finish first.
    for (bool removed = false; !removed; ) {
        removed = true;
        for (const QString& name : entries(dir)) {
            if (name.startsWith('.')) removed = false;
        }
        if (!removed) ::usleep(1000);  // polling; the verdict does not depend on it
    }
    ::close(pipe_in);  // the run's read then ends, wherever the cancel finds it
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 128 + SIGTERM);
    QCOMPARE(entries(dir), QStringList{"err.log"});  // the pipe is no file
}

void MainDialogTest::about_box_data() {
    QTest::addColumn<bool>("from_menu");
    QTest::newRow("About button") << false;
    QTest::newRow("context menu entry") << true;
}

// The about box runs modally: it is inspected and closed from inside its own
// event loop.
void MainDialogTest::about_box() {
    QFETCH(bool, from_menu);
    Session& s = *session_;
    QString caption, title;
    bool has_icon = false;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* about = visible_modal<AboutDialog>();
        if (about == nullptr) return;
        seen = true;
        caption = about->windowTitle();
        if (auto* label = about->findChild<QLabel*>("about_title")) title = label->text();
        if (auto* icon = about->findChild<QLabel*>("about_icon")) has_icon = !icon->pixmap().isNull();
        if (auto* ok = about->findChild<QPushButton*>("about_ok")) QTest::mouseClick(ok, Qt::LeftButton);
        if (about->isVisible()) about->reject();  // never leave the test hanging
    });

    if (from_menu)
        s.control<QAction>("about_command").trigger();
    else
        QTest::mouseClick(&s.control<QPushButton>("about"), Qt::LeftButton);

    QVERIFY(seen);
    QCOMPARE(caption, QStringLiteral("About Tavrine"));
    QCOMPARE(title, QStringLiteral("Tavrine 1.0"));
    QVERIFY(has_icon);
    QVERIFY(s.dialog.isVisible());
}

// The application object's options and list are the ones the dialog edits,
// and run() returns once the dialog is closed.
void MainDialogTest::converter_app_owns_options_and_list() {
    ConverterApp app;
    QTimer::singleShot(0, this, [] {
        auto* dialog = visible_modal<MainDialog>();
        if (dialog == nullptr) return;
        QTest::mouseClick(dialog->findChild<QPushButton*>("browse"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QRadioButton*>("precision_mm"), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const int status = app.run([](QWidget&, const QString&) { return std::vector<std::string>{"/d/a.kvr"}; });
    QCOMPARE(status, 0);
    QCOMPARE(app.list().size(), size_t{1});
    QCOMPARE(q(app.options().precision), QStringLiteral("mm"));
}

}  // namespace tavrine

QTEST_MAIN(tavrine::MainDialogTest)
#include "main_dialog_test.moc"
