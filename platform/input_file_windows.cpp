#include "platform/input_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/system_error.h"

namespace tavrine::platform {

struct InputFile::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

InputFile::InputFile(std::unique_ptr<Native> native, Kind kind, uint64_t size)
    : native_(std::move(native)), kind_(kind), size_(size) {}

InputFile::~InputFile() { CloseHandle(native_->handle); }

std::unique_ptr<InputFile> InputFile::open(const std::filesystem::path& path, bool regular_only, int& error) {
    // Every sharing mode: a reader must not stop another program from
    // writing, renaming or removing the file, as on POSIX.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        // A folder cannot be opened without backup semantics: its refusal
        // says "access denied", which would hide what the name is.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        error = folder ? EISDIR : errno_from_windows(why);
        return nullptr;
    }
    const DWORD type = GetFileType(handle);
    LARGE_INTEGER size{};
    if (type == FILE_TYPE_DISK && !GetFileSizeEx(handle, &size)) {
        error = errno_from_windows(GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    if (regular_only && type != FILE_TYPE_DISK) {
        error = ENXIO;
        CloseHandle(handle);
        return nullptr;
    }
    error = 0;
    auto native = std::make_unique<Native>();
    native->handle = handle;
    const bool regular = type == FILE_TYPE_DISK;
    return std::unique_ptr<InputFile>(new InputFile(std::move(native), regular ? Kind::regular : Kind::pipe_or_device,
                                                    regular ? static_cast<uint64_t>(size.QuadPart) : 0));
}

// ReadFile with an OVERLAPPED offset on a handle opened for synchronous
// I/O reads at that offset; the system serialises such calls on one handle,
// so threads sharing it never see each other's offset. (The handle's own
// position moves too, which no caller uses.)
int64_t InputFile::read_at(uint64_t offset, std::span<uint8_t> buffer, int& error) const {
    size_t done = 0;
    while (done < buffer.size()) {
        const uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(buffer.size() - done, DWORD{1} << 30));
        DWORD got = 0;
        if (!ReadFile(native_->handle, buffer.data() + done, wanted, &got, &where)) {
            const DWORD why = GetLastError();
            if (why == ERROR_HANDLE_EOF) break;
            error = errno_from_windows(why);
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<int64_t>(done);
}

int64_t InputFile::read(std::span<uint8_t> buffer, int& error) {
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(buffer.size(), DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(native_->handle, buffer.data(), wanted, &got, nullptr)) {
        const DWORD why = GetLastError();
        // The writer of a pipe closed its end: that is the end of the data.
        if (why == ERROR_BROKEN_PIPE || why == ERROR_HANDLE_EOF) return 0;
        error = errno_from_windows(why);
        return -1;
    }
    return got;
}

}  // namespace tavrine::platform
