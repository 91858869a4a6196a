#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/app_icon.h"
#include "gui/converter_app.h"
#include "gui/file_arguments.h"
#include "gui/interruption_watcher.h"
#include "tavrine/app/program.h"
#include "tavrine/version.h"

namespace {

// The program's options; --help and --version print and end the program.
struct CommandLine {
    std::vector<std::string> inputs;
    bool start = false;
};

// `argc` and `argv` as QApplication left them, without the options it took.
CommandLine parse(const QCoreApplication& application, int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns LAS and KVR point cloud files into PTS, PTX or TXT text files."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Starts converting the listed files at once."));
    parser.addOption(start);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("LAS or KVR files to list; a folder stands for its files."),
                                 QStringLiteral("[FILE...]"));
    parser.process(application);
    CommandLine command;
    // The parser checked the options; the files are taken as the system gave
    // them, since its QStrings lose a name that is not UTF-8.
    command.inputs = tavrine::file_arguments(std::span<const char* const>(argv, static_cast<size_t>(argc)).subspan(1));
    command.start = parser.isSet(start);
    return command;
}

// --help and --version need no display: they are answered before the window
// system is asked for one.
bool asks_for_text_only(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) return true;
        }
    }
    return false;
}

void describe() {
    QCoreApplication::setApplicationName(QStringLiteral("tavrine-gui"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tavrine::version()));
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: no output may take a closed standard
    // stream's number, where Qt's and the run's messages would go.
    tavrine::program::open_closed_standard_streams();
    tavrine::program::keep_threads_small();
    if (asks_for_text_only(argc, argv)) {
        QCoreApplication application(argc, argv);
        describe();
        parse(application, argc, argv);  // prints and exits
        return 0;
    }
    // Before the window: a signal during a run removes its temporary output
    // at once, then reaches the event loop through this pipe.
    const int signal_pipe = tavrine::program::forward_interruptions();
    QApplication application(argc, argv);
    describe();
    const CommandLine command = parse(application, argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrine"));
    // Lets the window manager match the windows with the desktop entry and
    // draw the task bar and minimized icons from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrine-gui"));
    QApplication::setWindowIcon(tavrine::app_icon());

    tavrine::ConverterApp converter;
    std::optional<tavrine::InterruptionWatcher> interruption;
    if (signal_pipe >= 0) interruption.emplace(signal_pipe, converter);
    const int status = converter.run({}, command.inputs, command.start);
    return interruption ? interruption->exit_status(status) : status;
}
