#pragma once

// What the dialog's test suites share: a dialog shown on the offscreen
// screen with its file and folder dialogs, its desktop and its clock
// replaced, a gate that holds a run's thread, and small LAS files.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "gui/main_dialog.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/thread_gate.h"

namespace tavrine {

inline std::string path_of(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The modal window of the given type, found among the top-level windows so
// that a test cannot hang on a dialog it failed to reach.
template <class Dialog>
Dialog* visible_modal() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<Dialog*>(widget);
        if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) return dialog;
    }
    return nullptr;
}

// A LAS 1.2 file of `count` points of format 0, scale factors 0.01.
inline bool write_las(const QString& path, int count) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < count; ++i) {
        LasBuilderPoint point;
        point.x = i;
        point.y = 2 * i;
        point.z = 3 * i;
        point.intensity = 7;
        builder.add_point(point);
    }
    return builder.write(path_of(path));
}

// One dialog over its own options and list, shown on the offscreen screen so
// that list lines have their geometry and key events reach the default button.
struct Session {
    ConvertOptions options;
    InputList list;
    MainDialog dialog{options, list};
    std::vector<std::string> chosen;  // what the replaced file dialog answers
    QString filter_seen;
    int browse_count = 0;
    std::string folder;               // what the replaced folder dialog answers
    QStringList folder_captions;      // what it was asked, in turn
    QList<QUrl> opened;               // what the desktop was asked to open
    bool opens = true;                // whether it can
    std::chrono::steady_clock::time_point now{};  // the run's clock

    Session() {
        dialog.set_file_chooser([this](QWidget&, const QString& filter) {
            filter_seen = filter;
            ++browse_count;
            return chosen;
        });
        dialog.set_folder_chooser([this](QWidget&, const QString& caption) {
            folder_captions << caption;
            return folder;
        });
        dialog.set_url_opener([this](const QUrl& url) {
            opened << url;
            return opens;
        });
        dialog.set_clock([this] { return now; });
        dialog.show();
    }

    template <class Widget>
    Widget& control(const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) qFatal("no control named %s", name);
        return *widget;
    }

    QString info() { return control<QPlainTextEdit>("info_box").toPlainText(); }

    QStringList lines() {
        QStringList result;
        auto& box = control<QListWidget>("file_list");
        for (int i = 0; i < box.count(); ++i) result << box.item(i)->text();
        return result;
    }

    void browse(const std::vector<std::string>& paths) {
        chosen = paths;
        QTest::mouseClick(&control<QPushButton>("browse"), Qt::LeftButton);
    }

    void click_line(int line, Qt::KeyboardModifiers modifiers) {
        auto& box = control<QListWidget>("file_list");
        QTest::mouseClick(box.viewport(), Qt::LeftButton, modifiers, box.visualItemRect(box.item(line)).center());
    }

    // Waits for the run in progress to end. The bound only keeps a broken
    // build from hanging; the verdict never depends on it.
    bool wait_for_run_end() {
        if (!dialog.running()) return true;
        QSignalSpy ended(&dialog, &MainDialog::run_finished);
        return ended.wait(60'000);
    }

    void unzip_and_wait() {
        QTest::mouseClick(&control<QPushButton>("unzip"), Qt::LeftButton);
        QVERIFY(wait_for_run_end());
    }
};

// Holds a run at the progress report of one file, the first time it comes,
// until the test lets it go or the run is asked to stop.
class RunGate : public test::ThreadGate {
public:
    MainDialog::ProgressHook hook(size_t file) {
        return [this, file](size_t at_file, uint64_t, std::stop_token stop) {
            if (at_file == file) hold_once(stop);
        };
    }
};

inline QStringList entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The run's closing line with its time as T.
inline QString without_time(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("took [0-9]+\\.[0-9] secs\\.")), QStringLiteral("took T secs."));
}

}  // namespace tavrine
