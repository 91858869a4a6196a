#include "platform/pending_output.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/system_error.h"

namespace tavrine::platform {

namespace {

std::wstring random_suffix(std::random_device& random) {
    static constexpr wchar_t kCharacters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters / sizeof kCharacters[0]) - 2);
    std::wstring suffix;
    for (int i = 0; i < 8; ++i) suffix += kCharacters[pick(random)];
    return suffix;
}

}  // namespace

std::unique_ptr<PendingOutput> PendingOutput::create(const std::filesystem::path& final_path, int& error) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L".";
        name += final_path.filename().native();
        name += L'.';
        name += random_suffix(random);
        const std::filesystem::path temporary = final_path.parent_path() / name;
        // CREATE_NEW: the name is this run's alone. FILE_SHARE_DELETE lets an
        // interruption's handler, on another thread, remove the file while
        // this handle is still open (it goes when the handle closes).
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD why = GetLastError();
            if (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS) continue;
            error = errno_from_windows(why);
            return nullptr;
        }
        // _O_BINARY: the C run-time's text mode would write "\r\n" for every
        // "\n", and the writer's "\r\n" would become "\r\r\n".
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (stream == nullptr) {
            error = errno != 0 ? errno : EMFILE;
            if (fd >= 0) {
                _close(fd);
            } else {
                CloseHandle(handle);
            }
            DeleteFileW(temporary.c_str());
            return nullptr;
        }
        error = 0;
        return std::unique_ptr<PendingOutput>(new PendingOutput(final_path, temporary, stream));
    }
    error = EEXIST;
    return nullptr;
}

// MoveFileExW renames in one step: without MOVEFILE_REPLACE_EXISTING it
// fails with ERROR_ALREADY_EXISTS when the name is taken (std::rename never
// replaces on Windows, and replacing by removing first would leave a moment
// with neither file); MOVEFILE_WRITE_THROUGH returns only once the rename is
// on disk.
int PendingOutput::commit(Existing existing) {
    if (stream_ == nullptr) return EBADF;
    errno = 0;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(stream_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    stream_ = nullptr;
    if (error == 0) {
        DWORD flags = MOVEFILE_WRITE_THROUGH;
        if (existing == Existing::replace) flags |= MOVEFILE_REPLACE_EXISTING;
        if (MoveFileExW(temporary_path_.c_str(), final_path_.c_str(), flags)) {
            temporary_path_.clear();
            return 0;
        }
        error = errno_from_windows(GetLastError());
    }
    discard();
    return error;
}

}  // namespace tavrine::platform
