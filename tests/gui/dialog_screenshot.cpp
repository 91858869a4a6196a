// Renders the dialog, as a user sees it during a run, into an image file:
// survey tiles of the given names are written into a temporary folder and
// listed, the first is selected (its summary and top view show; the time the
// top view took goes to standard error), and they are converted until the
// second is under way, when the picture is taken; the run is then cancelled.
// Usage: tavrine-gui-screenshot OUTPUT.png NAME...
// Meant for the offscreen platform, so it needs no display.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "gui/app_icon.h"
#include "gui/main_dialog.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/survey_points.h"

namespace {

constexpr int kPointsPerFile = 200'000;

bool write_survey_tile(const std::string& path, int seed) {
    tavrine::LasFileBuilder builder(2, 2);
    builder.points = tavrine::survey_points(kPointsPerFile, static_cast<uint32_t>(seed), 400.0);
    return builder.write(path);
}

// Holds the run in the second file, a good way in, until the picture is taken.
struct Hold {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool arrived = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: tavrine-gui-screenshot OUTPUT.png NAME...\n", stderr);
        return 2;
    }
    QApplication::setWindowIcon(tavrine::app_icon());

    QTemporaryDir folder;
    std::vector<std::string> inputs;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const std::string path = QFile::encodeName(folder.filePath(QFileInfo(arguments[i]).fileName())).toStdString();
        if (!write_survey_tile(path, static_cast<int>(i))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        inputs.push_back(path);
    }

    tavrine::ConvertOptions options;
    tavrine::InputList list;
    tavrine::MainDialog dialog(options, list);
    // The browse button goes through the same path as a user's choice.
    dialog.set_file_chooser([&inputs](QWidget&, const QString&) { return inputs; });
    if (auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browse"))) browse->click();
    Hold hold;
    const size_t held_file = inputs.size() > 1 ? 1 : 0;
    dialog.set_progress_hook([&hold, held_file](size_t file, uint64_t done, std::stop_token stop) {
        if (file != held_file || done < uint64_t{kPointsPerFile} * 2 / 5) return;
        std::unique_lock lock(hold.mutex);
        if (hold.arrived) return;
        hold.arrived = true;
        hold.changed.notify_all();
        hold.changed.wait(lock, stop, [] { return false; });
    });
    dialog.show();
    // The first tile selected: its summary and, once drawn, its top view.
    if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("file_list")); list != nullptr && list->count() > 0) {
        QSignalSpy shown(&dialog, &tavrine::MainDialog::preview_shown);
        QElapsedTimer timer;
        timer.start();
        list->setCurrentRow(0);
        if (shown.wait(60'000)) std::fprintf(stderr, "top view of the first tile in %lld ms\n", timer.elapsed());
    }
    if (auto* unzip = dialog.findChild<QPushButton*>(QStringLiteral("unzip"))) unzip->click();
    {
        std::unique_lock lock(hold.mutex);
        hold.changed.wait(lock, [&] { return hold.arrived || !dialog.running(); });
    }
    // What the run reported before it was held reaches the widgets.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();

    const bool saved = dialog.grab().save(arguments[1]);
    QSignalSpy ended(&dialog, &tavrine::MainDialog::run_finished);
    dialog.cancel_run();
    if (dialog.running()) ended.wait(60'000);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
