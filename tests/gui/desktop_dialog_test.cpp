// The dialog as a desktop user meets it: an output folder with the command
// line's rules and "Open folder", the Delete key's and the drop hint's list,
// folders added, lines told apart, the status line cut in the middle, the
// run's percentage, rate and time left, a window that fits a small screen
// at scale 1 and 2, and the selected file's top view, drawn off the
// window's thread.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "gui/elided_label.h"
#include "gui/main_dialog.h"
#include "gui/top_view_image.h"
#include "tavrine/convert.h"
#include "tavrine/app/top_view.h"
#include "tests/gui/dialog_session.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/survey_points.h"

namespace tavrine {
namespace {

QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A survey tile of `count` points, KVR in chunks of 500 or LAS.
bool write_survey(const QString& path, size_t count, bool compressed, bool colours = true) {
    KvrFileBuilder kvr(colours ? 3 : 1, 2);
    kvr.descriptor.chunk_size = 500;
    kvr.las.points = survey_points(count, 5, 200.0);
    const std::vector<uint8_t> bytes = compressed ? kvr.build().bytes : kvr.las.build();
    return write_file(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// Holds the preview's thread as a picture starts, until the test lets it go
// or the picture is no longer wanted; it tells which thread it held.
class PreviewGate : public test::ThreadGate {
public:
    TopViewWorker::Hook hook() {
        return [this](std::stop_token stop) { hold(stop); };
    }
};

// The picture the library draws of the file for the preview's label.
QImage expected_picture(QLabel& preview, const QString& path) {
    const auto side = static_cast<uint32_t>(preview.contentsRect().width() * preview.devicePixelRatioF());
    return image_of(top_view(path_of(path), {.width = side, .height = side}));
}

bool wait_for_preview(MainDialog& dialog) {
    QSignalSpy shown(&dialog, &MainDialog::preview_shown);
    // The bound only keeps a broken build from hanging; the verdict never depends on it.
    return shown.wait(60'000);
}

}  // namespace

class DesktopDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { session_ = std::make_unique<Session>(); }
    void cleanup() { session_.reset(); }

    void outputs_go_to_the_folder_by_the_command_lines_rules_data();
    void outputs_go_to_the_folder_by_the_command_lines_rules();
    void a_folder_dialog_cancelled_keeps_the_choice();
    void open_folder_shows_where_the_outputs_went_data();
    void open_folder_shows_where_the_outputs_went();
    void add_folder_lists_its_files_as_the_command_line();
    void the_empty_list_hints_at_drops();
    void lines_of_equal_names_show_their_folders_data();
    void lines_of_equal_names_show_their_folders();
    void a_long_status_line_is_cut_where_it_says_least_data();
    void a_long_status_line_is_cut_where_it_says_least();
    void a_run_shows_its_percentage_rate_and_time_left();
    void the_window_fits_the_screen();
    void the_selected_file_shows_its_top_view_data();
    void the_selected_file_shows_its_top_view();
    void the_top_view_is_drawn_off_the_windows_thread();
    void the_newest_selection_gets_its_picture();
    void a_file_without_a_picture_says_so();

private:
    std::unique_ptr<Session> session_;
};

void DesktopDialogTest::outputs_go_to_the_folder_by_the_command_lines_rules_data() {
    QTest::addColumn<QStringList>("inputs");        // below the temporary folder
    QTest::addColumn<QByteArray>("earlier");        // an output of that name there before; empty: none
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("status");            // the time as T; empty: the clash the library finds
    QTest::addColumn<QStringList>("written");       // in the output folder afterwards
    QTest::newRow("into a folder made for them") << QStringList{"x/a.las", "x/b.kvr"} << QByteArray() << false
                                                  << "took T secs." << QStringList{"a.pts", "b.pts"};
    QTest::newRow("an earlier output stays") << QStringList{"x/a.las"} << QByteArray("keep me") << false
                                             << "0 of 1 file converted, 1 skipped (existing output) - took T secs."
                                             << QStringList{"a.pts"};
    QTest::newRow("an earlier output replaced with overwrite") << QStringList{"x/a.las"} << QByteArray("keep me")
                                                               << true << "took T secs." << QStringList{"a.pts"};
    // One name in the folder from two folders: refused before anything is
    // written, as the command line refuses it, whatever overwrite says.
    QTest::newRow("two inputs of one output name") << QStringList{"x/a.las", "y/a.las"} << QByteArray() << true
                                                   << QString() << QStringList{};
}

void DesktopDialogTest::outputs_go_to_the_folder_by_the_command_lines_rules() {
    QFETCH(QStringList, inputs);
    QFETCH(QByteArray, earlier);
    QFETCH(bool, overwrite);
    QFETCH(QString, status);
    QFETCH(QStringList, written);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<std::string> paths;
    for (const QString& input : inputs) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(input).path()));
        QVERIFY(input.endsWith(".kvr") ? write_survey(dir.filePath(input), 300, true) : write_las(dir.filePath(input), 3));
        paths.push_back(path_of(dir.filePath(input)));
    }
    const QString out = dir.filePath("out");
    if (!earlier.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkdir("out"));
        QVERIFY(write_file(out + "/a.pts", earlier));
    }
    s.browse(paths);
    if (overwrite) QTest::mouseClick(&s.control<QCheckBox>("overwrite"), Qt::LeftButton);
    s.folder = path_of(out);
    QTest::mouseClick(&s.control<QRadioButton>("output_folder"), Qt::LeftButton);
    QVERIFY(s.control<QRadioButton>("output_folder").isChecked());
    QCOMPARE(s.control<ElidedLabel>("output_folder_path").text(), out);
    QVERIFY(s.options.output_dir.has_value());
    QCOMPARE(q(s.options.output_dir->string()), out);

    s.unzip_and_wait();
    if (status.isEmpty()) {
        const std::optional<std::string> clash = output_name_clash(s.list, s.options);
        QVERIFY(clash.has_value());
        status = q("ERROR: " + *clash + ".");
        QVERIFY(!QFileInfo::exists(out));
    }
    QCOMPARE(without_time(s.control<QLabel>("status_line").text()), status);
    QCOMPARE(names_in(out), written);
    if (!earlier.isEmpty()) {
        QFile output(out + "/a.pts");
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll() == earlier, !overwrite);
    }
    // Nothing beside the inputs.
    for (const QString& folder : {QStringLiteral("x"), QStringLiteral("y")}) {
        for (const QString& name : names_in(dir.filePath(folder))) QVERIFY2(!name.endsWith(".pts"), qPrintable(name));
    }
}

// Cancelling the folder dialog leaves the outputs where they were to go; a
// folder chosen and then "beside the input" again writes beside them.
void DesktopDialogTest::a_folder_dialog_cancelled_keeps_the_choice() {
    Session& s = *session_;
    auto& beside = s.control<QRadioButton>("output_beside");
    auto& folder = s.control<QRadioButton>("output_folder");
    s.folder.clear();
    QTest::mouseClick(&folder, Qt::LeftButton);
    QVERIFY(beside.isChecked());
    QVERIFY(!s.options.output_dir.has_value());
    QCOMPARE(s.folder_captions, QStringList{"Write the outputs to"});

    s.folder = "/data/text";
    QTest::mouseClick(&folder, Qt::LeftButton);
    QVERIFY(folder.isChecked());
    s.folder.clear();
    QTest::mouseClick(&folder, Qt::LeftButton);  // asked again, cancelled: the folder stays
    QVERIFY(folder.isChecked());
    QCOMPARE(q(s.options.output_dir.value_or("").string()), QStringLiteral("/data/text"));
    QTest::mouseClick(&beside, Qt::LeftButton);
    QVERIFY(!s.options.output_dir.has_value());
    QVERIFY(!s.control<ElidedLabel>("output_folder_path").isVisible());
    QCOMPARE(s.info(), QStringLiteral("Outputs are written beside their inputs."));
}

void DesktopDialogTest::open_folder_shows_where_the_outputs_went_data() {
    QTest::addColumn<bool>("into_folder");
    QTest::addColumn<bool>("opens");
    QTest::newRow("beside the inputs") << false << true;
    QTest::newRow("the output folder") << true << true;
    QTest::newRow("a desktop that cannot open it") << false << false;
}

void DesktopDialogTest::open_folder_shows_where_the_outputs_went() {
    QFETCH(bool, into_folder);
    QFETCH(bool, opens);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("in"));
    QVERIFY(write_las(dir.filePath("in/a.las"), 3));
    s.browse({path_of(dir.filePath("in/a.las"))});
    const QString folder = into_folder ? dir.filePath("out") : dir.filePath("in");
    if (into_folder) {
        s.folder = path_of(folder);
        QTest::mouseClick(&s.control<QRadioButton>("output_folder"), Qt::LeftButton);
    }
    auto& open = s.control<QPushButton>("open_folder");
    QVERIFY(!open.isEnabled());
    s.unzip_and_wait();
    QVERIFY(open.isEnabled());
    s.opens = opens;
    QTest::mouseClick(&open, Qt::LeftButton);
    QCOMPARE(s.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    if (!opens) {
        QCOMPARE(s.control<QLabel>("status_line").text(), "ERROR: cannot open the folder '" + folder + "'.");
    }
}

// A folder stands for its .las and .kvr files in name order, any letter
// case, as on the command line; the file dialog offers both kinds at once.
void DesktopDialogTest::add_folder_lists_its_files_as_the_command_line() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"b.kvr", "a.LAS", "notes.txt", "C.las"}) QVERIFY(write_file(dir.filePath(name), ""));
    s.folder = path_of(dir.path());
    QTest::mouseClick(&s.control<QPushButton>("add_folder"), Qt::LeftButton);
    QCOMPARE(s.folder_captions, QStringList{"Add the LAS and KVR files of a folder"});
    QCOMPARE(s.lines(), (QStringList{"C.las", "a.LAS", "b.kvr"}));
    s.folder.clear();  // cancelled
    QTest::mouseClick(&s.control<QPushButton>("add_folder"), Qt::LeftButton);
    QCOMPARE(s.lines().size(), 3);
}

// The hint shows while the list is empty, however it became so.
void DesktopDialogTest::the_empty_list_hints_at_drops() {
    Session& s = *session_;
    auto& hint = s.control<QLabel>("drop_hint");
    QVERIFY(hint.isVisible());
    QVERIFY(hint.text().contains("Drop"));
    QVERIFY(hint.testAttribute(Qt::WA_TransparentForMouseEvents));
    s.browse({"/d/a.las", "/d/b.las"});
    QVERIFY(!hint.isVisible());
    s.click_line(0, Qt::NoModifier);
    s.click_line(1, Qt::ShiftModifier);
    QTest::keyClick(&s.control<QListWidget>("file_list"), Qt::Key_Delete);
    QCOMPARE(s.lines(), QStringList{});
    QVERIFY(hint.isVisible());
    s.browse({"/d/a.las"});
    QTest::mouseClick(&s.control<QPushButton>("clear"), Qt::LeftButton);
    QVERIFY(hint.isVisible());
}

void DesktopDialogTest::lines_of_equal_names_show_their_folders_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("lines");
    const QString dash = QString::fromUtf8(" \u2014 ");
    QTest::newRow("names of their own") << QStringList{"/s/a.las", "/s/b.las"} << QStringList{"a.las", "b.las"};
    QTest::newRow("the last folder tells") << QStringList{"/survey/north/a.las", "/survey/south/a.las", "/s/b.las"}
                                           << QStringList{"a.las" + dash + "north", "a.las" + dash + "south", "b.las"};
    QTest::newRow("as many folders as it takes")
        << QStringList{"/survey/north/x/a.las", "/survey/south/x/a.las"}
        << QStringList{"a.las" + dash + "north/x", "a.las" + dash + "south/x"};
    QTest::newRow("relative names") << QStringList{"a.las", "t/a.las", "u/t/a.las"}
                                    << QStringList{"a.las" + dash + ".", "a.las" + dash + "t", "a.las" + dash + "u/t"};
    QTest::newRow("the same name in another case is another name")
        << QStringList{"/n/A.las", "/s/a.las"} << QStringList{"A.las", "a.las"};
}

// Each line's tooltip is its whole path.
void DesktopDialogTest::lines_of_equal_names_show_their_folders() {
    QFETCH(QStringList, paths);
    QFETCH(QStringList, lines);
    Session& s = *session_;
    std::vector<std::string> chosen;
    for (const QString& path : paths) chosen.push_back(path_of(path));
    s.browse(chosen);
    QCOMPARE(s.lines(), lines);
    auto& box = s.control<QListWidget>("file_list");
    for (int i = 0; i < box.count(); ++i) QCOMPARE(box.item(i)->toolTip(), paths[i]);
}

void DesktopDialogTest::a_long_status_line_is_cut_where_it_says_least_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("keeps_start");
    QTest::addColumn<bool>("keeps_end");
    QTest::newRow("a status line, in the middle") << int(Qt::ElideMiddle) << true << true;
    QTest::newRow("a folder, at its start") << int(Qt::ElideLeft) << false << true;
}

void DesktopDialogTest::a_long_status_line_is_cut_where_it_says_least() {
    QFETCH(int, mode);
    QFETCH(bool, keeps_start);
    QFETCH(bool, keeps_end);
    ElidedLabel label(nullptr, static_cast<Qt::TextElideMode>(mode));
    const QString text = QStringLiteral("ERROR: '/survey/%1/a.las' and '/survey/b.las' took 0.4 secs.")
                             .arg(QString(40, QChar('n')));
    label.setText(text);
    label.resize(label.fontMetrics().horizontalAdvance(text) / 2, label.sizeHint().height());
    const QString shown = label.shown_text();
    QVERIFY2(shown.size() < text.size(), qPrintable(shown));
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QCOMPARE(shown.startsWith("ERROR: '/survey/"), keeps_start);
    QCOMPARE(shown.endsWith("took 0.4 secs."), keeps_end);
    QCOMPARE(label.text(), text);
    // A label as wide as its text shows it whole.
    label.resize(label.fontMetrics().horizontalAdvance(text) + 10, label.height());
    QCOMPARE(label.shown_text(), text);
    QVERIFY(label.minimumSizeHint().width() < label.fontMetrics().horizontalAdvance(text) / 4);
}

// Two files of 5,000 points, the run held as the second starts, two
// seconds into the run by the dialog's clock: half the points are done,
// at 2,500 a second, with two seconds to go.
void DesktopDialogTest::a_run_shows_its_percentage_rate_and_time_left() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_las(dir.filePath("a.las"), 5000));
    QVERIFY(write_las(dir.filePath("b.las"), 5000));
    s.browse({path_of(dir.filePath("a.las")), path_of(dir.filePath("b.las"))});
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(1));
    QTest::mouseClick(&s.control<QPushButton>("unzip"), Qt::LeftButton);
    gate.wait_for_arrivals();
    s.now += std::chrono::seconds(2);
    QCoreApplication::processEvents();

    auto& bar = s.control<QProgressBar>("progress_bar");
    QCOMPARE(bar.text(), QStringLiteral("50%"));
    QCOMPARE(s.dialog.windowTitle(), QStringLiteral("50% - Tavrine"));
    QCOMPARE(s.control<QLabel>("status_line").text(),
             QStringLiteral("unzipping 'b.las' ... (2 of 2) - 2.50k points/s, 0:02 left"));

    gate.release();
    QVERIFY(s.wait_for_run_end());
    QCOMPARE(bar.text(), QStringLiteral("100%"));
    QCOMPARE(s.dialog.windowTitle(), QStringLiteral("Tavrine"));
    QCOMPARE(without_time(s.control<QLabel>("status_line").text()), QStringLiteral("took T secs."));
}

// On the offscreen platform's screen of 800 by 600 pixels, at the scale
// TAVRINE_EXPECTED_SCALE names (1 unless set, as QT_SCALE_FACTOR of the
// test's run): the window lies on the screen, every control can be
// scrolled into sight and then lies on the screen too, and the buttons that
// run and follow a run are in sight without scrolling. At scale 1 nothing
// needs scrolling at all.
void DesktopDialogTest::the_window_fits_the_screen() {
    const char* expected = std::getenv("TAVRINE_EXPECTED_SCALE");
    const qreal scale = expected != nullptr ? std::atof(expected) : 1.0;
    Session& s = *session_;
    QVERIFY(QTest::qWaitForWindowExposed(&s.dialog));
    QCoreApplication::processEvents();  // the layout's requests
    QScreen* screen = s.dialog.screen();
    QCOMPARE(screen->devicePixelRatio(), scale);
    QCOMPARE(screen->geometry().size() * scale, QSize(800, 600));
    const QRect on_screen = screen->availableGeometry();
    QVERIFY2(on_screen.contains(s.dialog.frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                                          .arg(s.dialog.width())
                                                                          .arg(s.dialog.height())
                                                                          .arg(s.dialog.x())
                                                                          .arg(s.dialog.y())));
    QVERIFY(s.dialog.minimumSize().width() <= on_screen.width());
    QVERIFY(s.dialog.minimumSize().height() <= on_screen.height());

    auto& scroll = s.control<QScrollArea>("scroll_area");
    const auto global_rect = [](QWidget& widget) {
        return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    };
    // Whole, or for a list larger than the scrolling part, as much of it as
    // that part holds.
    const auto in_sight = [&](QWidget& widget) {
        QWidget* viewport = scroll.viewport();
        const QRect rect = global_rect(widget);
        if (!viewport->isAncestorOf(&widget)) return on_screen.contains(rect);
        const QRect part = global_rect(*viewport);
        const QRect seen = rect.intersected(part);
        return on_screen.contains(part) && seen.width() >= std::min(rect.width(), part.width()) &&
               seen.height() >= std::min(rect.height(), part.height());
    };
    for (const char* name : {"unzip", "open_folder"}) QVERIFY2(in_sight(s.control<QPushButton>(name)), name);
    QVERIFY(in_sight(s.control<QProgressBar>("progress_bar")));
    QVERIFY(in_sight(s.control<QLabel>("status_line")));
    if (scale == 1) {
        QCOMPARE(scroll.verticalScrollBar()->maximum(), 0);
        QCOMPARE(scroll.horizontalScrollBar()->maximum(), 0);
    }
    QList<QWidget*> controls;
    for (QAbstractButton* button : s.dialog.findChildren<QAbstractButton*>()) controls << button;
    controls << &s.control<QListWidget>("file_list") << &s.control<QPlainTextEdit>("info_box")
             << &s.control<QLabel>("preview");
    QVERIFY(controls.size() > 20);
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(&s.dialog)) continue;
        // A button is never larger than the part that scrolls.
        if (qobject_cast<QAbstractButton*>(control) != nullptr) {
            QVERIFY2(control->width() <= scroll.viewport()->width() && control->height() <= scroll.viewport()->height(),
                     qPrintable(control->objectName()));
        }
        // Scrolled as a user would, to show the whole control where it fits.
        if (scroll.widget()->isAncestorOf(control)) {
            const QRect rect(control->mapTo(scroll.widget(), QPoint(0, 0)), control->size());
            const int half_width = (std::min(rect.width(), scroll.viewport()->width()) + 1) / 2;
            const int half_height = (std::min(rect.height(), scroll.viewport()->height()) + 1) / 2;
            scroll.ensureVisible(rect.x() + half_width, rect.y() + half_height, half_width, half_height);
        }
        const QRect rect = global_rect(*control);
        QVERIFY2(in_sight(*control), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, window at %6,%7 %8x%9 viewport %10")
                                                    .arg(control->objectName())
                                                    .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                                    .arg(s.dialog.x()).arg(s.dialog.y())
                                                    .arg(s.dialog.width()).arg(s.dialog.height())
                                                    .arg(global_rect(*scroll.viewport()).width())));
    }
}

void DesktopDialogTest::the_selected_file_shows_its_top_view_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("colours");
    QTest::newRow("KVR with colours") << "tile.kvr" << true;
    QTest::newRow("LAS without colours") << "tile.las" << false;
}

// The picture is the library's top view of the file, at the label's size
// in pixels of the screen.
void DesktopDialogTest::the_selected_file_shows_its_top_view() {
    QFETCH(QString, name);
    QFETCH(bool, colours);
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_survey(dir.filePath(name), 20'000, name.endsWith(".kvr"), colours));
    s.browse({path_of(dir.filePath(name))});
    auto& preview = s.control<QLabel>("preview");
    QVERIFY(preview.pixmap().isNull());
    s.click_line(0, Qt::NoModifier);
    QVERIFY(wait_for_preview(s.dialog));
    const QImage shown = preview.pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    const QImage expected = expected_picture(preview, dir.filePath(name));
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(shown == expected);
    QCOMPARE(preview.pixmap().devicePixelRatio(), preview.devicePixelRatioF());

    // A selection undone, or a list that changes, takes the picture away.
    s.click_line(0, Qt::ControlModifier);
    QVERIFY(preview.pixmap().isNull());
}

// The picture's thread is held as the picture starts: the window still
// delivers a posted event and shows that a picture is coming, and the
// picture appears once the thread goes on.
void DesktopDialogTest::the_top_view_is_drawn_off_the_windows_thread() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_survey(dir.filePath("tile.kvr"), 20'000, true));
    s.browse({path_of(dir.filePath("tile.kvr"))});
    PreviewGate gate;
    s.dialog.set_preview_hook(gate.hook());
    s.click_line(0, Qt::NoModifier);
    gate.wait_for_arrivals(1);
    QVERIFY(gate.thread() != std::this_thread::get_id());

    bool delivered = false;
    QMetaObject::invokeMethod(this, [&] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(delivered);
    auto& preview = s.control<QLabel>("preview");
    QVERIFY(preview.pixmap().isNull());
    QCOMPARE(preview.text(), QStringLiteral("..."));
    QVERIFY(s.info().startsWith(dir.filePath("tile.kvr") + "\n"));  // the summary did not wait for it

    gate.release();
    QVERIFY(wait_for_preview(s.dialog));
    QVERIFY(!preview.pixmap().isNull());
}

// A picture held while another line is selected is never shown: the second
// line's is.
void DesktopDialogTest::the_newest_selection_gets_its_picture() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_survey(dir.filePath("first.kvr"), 20'000, true));
    QVERIFY(write_survey(dir.filePath("second.las"), 3'000, false, false));
    s.browse({path_of(dir.filePath("first.kvr")), path_of(dir.filePath("second.las"))});
    PreviewGate gate;
    s.dialog.set_preview_hook(gate.hook());
    s.click_line(0, Qt::NoModifier);
    gate.wait_for_arrivals(1);
    s.click_line(1, Qt::NoModifier);  // stops the first, which the gate lets go
    gate.wait_for_arrivals(2);
    gate.release();
    QVERIFY(wait_for_preview(s.dialog));
    auto& preview = s.control<QLabel>("preview");
    QVERIFY(preview.pixmap().toImage().convertToFormat(QImage::Format_RGBA8888) ==
            expected_picture(preview, dir.filePath("second.las")));
}

void DesktopDialogTest::a_file_without_a_picture_says_so() {
    Session& s = *session_;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath("text.las"), "not a point cloud at all"));
    s.browse({path_of(dir.filePath("text.las"))});
    s.click_line(0, Qt::NoModifier);
    QVERIFY(wait_for_preview(s.dialog));
    auto& preview = s.control<QLabel>("preview");
    QVERIFY(preview.pixmap().isNull());
    QCOMPARE(preview.text(), QStringLiteral("no picture"));
    QVERIFY2(preview.toolTip().startsWith("ERROR: "), qPrintable(preview.toolTip()));
}

}  // namespace tavrine

QTEST_MAIN(tavrine::DesktopDialogTest)
#include "desktop_dialog_test.moc"
#include "tests/support/thread_gate.h"
