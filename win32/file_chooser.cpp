/*
 * Shows the system's file-open dialog and turns its answer into separate UTF-8 paths.
 * choose_input_files owns the buffer the dialog fills, and selected_paths takes that buffer apart
 * piece by piece with next_piece.
 */
#include "win32/file_chooser.h"

#include <commdlg.h>

#include "win32/utf16_text.h"

namespace tavrine::win32 {

namespace {

// Room for the names of thousands of tiles chosen at once.
constexpr size_t kSelectionCharacters = 260'000;

// The NUL-ended piece of `buffer` at `at`; `at` moves past its NUL.
std::wstring_view next_piece(std::wstring_view buffer, size_t& at) {
    // Without a further NUL the piece runs to the buffer's end and `at` lands one past it, so
    // callers must check `at` before asking again.
    const size_t end = std::min(buffer.find(L'\0', at), buffer.size());
    const std::wstring_view piece = buffer.substr(at, end - at);
    at = end + 1;
    return piece;
}

}  // namespace

// The folder "C:\data" followed by "a.las" and "b.las" gives "C:\data\a.las" and "C:\data\b.las".
std::vector<std::wstring> selected_paths(std::wstring_view buffer) {
    size_t at = 0;
    const std::wstring_view first = next_piece(buffer, at);
    if (first.empty()) return {};
    std::vector<std::wstring> paths;
    while (at < buffer.size()) {
        const std::wstring_view name = next_piece(buffer, at);
        if (name.empty()) break;
        // A drive's root ends in its separator already: "C:\".
        std::wstring path(first);
        if (!path.ends_with(L'\\') && !path.ends_with(L'/')) path += L'\\';
        paths.push_back(path.append(name));
    }
    // No names followed, so the first piece is itself the full path of a single file.
    if (paths.empty()) paths.emplace_back(first);
    return paths;
}

std::vector<std::string> choose_input_files(HWND owner) {
    // The zeros matter on the way in too: the dialog reads the buffer as the name to propose.
    std::vector<wchar_t> buffer(kSelectionCharacters, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFileFilter.data();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    // OFN_EXPLORER makes a multiple selection come back with NULs between the names, which
    // selected_paths relies on.
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return {};
    std::vector<std::string> paths;
    for (const std::wstring& path : selected_paths(std::wstring_view(buffer.data(), buffer.size()))) {
        paths.push_back(utf8_from_wide(path));
    }
    return paths;
}

}  // namespace tavrine::win32
