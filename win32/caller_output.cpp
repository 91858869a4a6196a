#include "win32/caller_output.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "win32/utf16_text.h"

namespace tavrine::win32 {

namespace {

bool write_all(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1u << 20));
        if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

// A console wants its line ends as CR LF and its text as UTF-16.
bool write_console(HANDLE console, std::string_view text) {
    std::wstring wide;
    for (const wchar_t c : wide_from_utf8(text)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
}

}  // namespace

void tell_caller(std::string_view text, bool is_error) {
    const DWORD which = is_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    // A program of the window subsystem gets standard handles only when
    // its caller gave them: a pipe or a file, never a console of its own.
    const HANDLE given = GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) {
        // A character device is a console or the null device, which takes bytes.
        if (GetFileType(given) == FILE_TYPE_CHAR && write_console(given, text)) return;
        if (write_all(given, text)) return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        const bool written = console != INVALID_HANDLE_VALUE && write_console(console, text);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        if (written) return;
    }
    MessageBoxW(nullptr, wide_from_utf8(text).c_str(), L"Tavrine", is_error ? MB_ICONERROR | MB_OK : MB_OK);
}

}  // namespace tavrine::win32
