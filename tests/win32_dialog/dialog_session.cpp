#include "tests/win32_dialog/dialog_session.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "win32/resource_ids.h"
#include "win32/utf16_text.h"

namespace tavrine::win32::test {

namespace {

constexpr DWORD kQuietBound = 60'000;  // ms without a message: a broken build

void handle(HWND dialog, MSG& message) {
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The one inspector waiting for its window; timers of the thread have no
// other way to reach their owner.
thread_local ModalInspector* waiting = nullptr;

}  // namespace

void pump(HWND dialog) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) handle(dialog, message);
}

bool pump_until(HWND dialog, const std::function<bool()>& done) {
    MSG message{};
    while (!done()) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            handle(dialog, message);
            continue;
        }
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietBound, QS_ALLINPUT) == WAIT_TIMEOUT) return done();
    }
    return true;
}

std::string window_text(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return utf8_from_wide(text);
}

Session::Session(bool shown) {
    dialog.set_file_chooser([this](HWND) {
        ++browse_count;
        return chosen;
    });
    dialog.set_folder_chooser([this](HWND, std::wstring_view caption) {
        folder_captions.emplace_back(caption);
        return folder;
    });
    dialog.set_folder_opener([this](HWND, const std::string& shown) {
        opened.push_back(shown);
        return opens;
    });
    dialog.set_clock([this] { return now; });
    if (dialog.create()) {
        if (shown) ShowWindow(dialog.window(), SW_SHOW);
        pump(dialog.window());
    }
}

std::wstring Session::text(int id) const { return wide_from_utf8(window_text(control(id))); }

std::string Session::info() const { return window_text(control(TAVRINE_IDC_INFO_BOX)); }

std::string Session::status() const { return window_text(control(TAVRINE_IDC_STATUS_LINE)); }

std::vector<std::string> Session::lines() const {
    std::vector<std::string> result;
    const FileListBox& box = dialog.file_list();
    for (int i = 0; i < box.count(); ++i) result.push_back(utf8_from_wide(box.line(i)));
    return result;
}

void Session::click(int id) {
    SendMessageW(control(id), BM_CLICK, 0, 0);
    pump(window());
}

void Session::click_line(int line, bool with_control) {
    const HWND box = control(TAVRINE_IDC_FILE_LIST);
    RECT area{};
    SendMessageW(box, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&area));
    const LPARAM at = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    const WPARAM keys = with_control ? MK_CONTROL : 0;
    SendMessageW(box, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
    SendMessageW(box, WM_LBUTTONUP, keys, at);
    pump(window());
}

void Session::key(HWND target, UINT key) {
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    pump(window());
}

void Session::browse(std::vector<std::string> paths) {
    chosen = std::move(paths);
    click(TAVRINE_IDC_BROWSE);
}

void Session::choose_output_folder(std::string chosen_folder) {
    folder = std::move(chosen_folder);
    click(TAVRINE_IDC_OUTPUT_FOLDER);
}

void Session::drop(const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // The list's owner frees the drop, as from a file manager.
    SendMessageW(control(TAVRINE_IDC_FILE_LIST), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    pump(window());
}

bool Session::wait_for_run_end() {
    return pump_until(window(), [this] { return !dialog.running(); });
}

void Session::unzip_and_wait() {
    click(TAVRINE_IDC_UNZIP);
    wait_for_run_end();
}

ModalInspector::ModalInspector(std::wstring caption, std::function<void(HWND)> inspect, int closing)
    : caption_(std::move(caption)), inspect_(std::move(inspect)), closing_(closing) {
    waiting = this;
    timer_ = SetTimer(nullptr, 0, 1, tick);
}

ModalInspector::~ModalInspector() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    if (waiting == this) waiting = nullptr;
}

void CALLBACK ModalInspector::tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalInspector* self = waiting;
    if (self == nullptr || self->seen_) return;
    struct Search {
        const std::wstring* caption;
        HWND found = nullptr;
    } search{&self->caption_};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window)) return TRUE;
            wchar_t caption[128] = {};
            GetWindowTextW(window, caption, 128);
            if (*s.caption != caption) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return;
    self->seen_ = true;
    self->inspect_(search.found);
    SendMessageW(GetDlgItem(search.found, self->closing_), BM_CLICK, 0, 0);
}

}  // namespace tavrine::win32::test
