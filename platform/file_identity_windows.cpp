#include "platform/file_identity.h"

#include <windows.h>

namespace tavrine::platform {

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    // No access right is needed for the attributes; every sharing mode, so
    // that a file another program writes or removes still answers.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace tavrine::platform
