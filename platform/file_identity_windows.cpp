#include "platform/file_identity.h"

#include <windows.h>

#include <cwctype>
#include <string_view>

#include "platform/long_path.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"

namespace tavrine::platform {

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\.\pipe\NAME" or "\\SERVER\pipe\NAME": the one place named pipes live.
bool names_a_pipe(std::wstring_view path) {
    if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return false;
    size_t at = 2;
    while (at < path.size() && !is_separator(path[at])) ++at;
    constexpr std::wstring_view kPipe = L"pipe";
    if (path.size() < at + 1 + kPipe.size() + 1) return false;
    for (size_t i = 0; i < kPipe.size(); ++i) {
        if (std::towlower(path[at + 1 + i]) != kPipe[i]) return false;
    }
    return is_separator(path[at + 1 + kPipe.size()]);
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    // Opening a named pipe connects to its server, which answers one client
    // at a time: asked for its identity, the pipe would be taken from the
    // reader that opens it next. Such a name is known by its spelling.
    if (names_a_pipe(path.native())) return std::nullopt;
    // Nor is a device opened, which a console or a serial line would be
    // here, nor a name that names another file than it spells.
    if (!name_refusal(utf8_from_path(path)).empty()) return std::nullopt;
    // No access right is needed for the attributes; every sharing mode, so
    // that a file another program writes or removes still answers.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all.
    const HANDLE handle = CreateFileW(system_path(path.native()).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> standard_input_identity() {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace tavrine::platform
