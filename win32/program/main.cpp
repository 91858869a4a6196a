// tavrine-gui.exe: the Win32 dialog. The options and the list live here for
// the life of the program; nothing is read from or saved to a settings
// store, so every start begins with the defaults.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "tavrine/convert.h"
#include "tavrine/input_list.h"
#include "tavrine/app/program.h"
#include "win32/caller_output.h"
#include "win32/command_line.h"
#include "win32/main_dialog.h"
#include "win32/resource_ids.h"

namespace {

// The dialog's messages until its window is closed. The dialog manager
// sees every message first, for Tab, the arrows, Enter and Escape.
void run_until_closed(tavrine::win32::MainDialog& dialog) {
    MSG message{};
    while (dialog.is_open() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(dialog.window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int show_dialog(const tavrine::win32::CommandLine& command, int show) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                                         ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    // The file dialog hosts the shell's views, which want a single-threaded
    // apartment on the window's thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    tavrine::ConvertOptions options;
    tavrine::InputList list;
    int status = 0;
    {
        tavrine::win32::MainDialog dialog(options, list);
        if (!dialog.create()) {
            tavrine::win32::tell_caller("tavrine-gui: cannot open its window (system error " +
                                            std::to_string(GetLastError()) + ")\n",
                                        true);
            status = 1;
        } else {
            dialog.add_inputs(command.inputs);
            ShowWindow(dialog.window(), show);
            // Once the window shows, as if its user pressed "UNZIP".
            if (command.start) PostMessageW(dialog.window(), WM_COMMAND, MAKEWPARAM(TAVRINE_IDC_UNZIP, BN_CLICKED), 0);
            run_until_closed(dialog);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    // Before anything is opened: the reader's lines go to standard error,
    // which a window program is usually started without.
    tavrine::program::open_closed_standard_streams();
    tavrine::program::keep_threads_small();
    const std::vector<std::string> arguments = tavrine::win32::program_arguments();
    const tavrine::win32::CommandLine command = tavrine::win32::parse_command_line(arguments);
    switch (command.action) {
        case tavrine::win32::CommandLine::Action::print_help:
            tavrine::win32::tell_caller(tavrine::win32::help_text(), false);
            return 0;
        case tavrine::win32::CommandLine::Action::print_version:
            tavrine::win32::tell_caller(tavrine::win32::version_text(), false);
            return 0;
        case tavrine::win32::CommandLine::Action::refuse:
            tavrine::win32::tell_caller(command.refusal + "\n", true);
            return 1;
        case tavrine::win32::CommandLine::Action::show_dialog:
            break;
    }
    return show_dialog(command, show);
}
