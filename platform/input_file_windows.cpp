#include "platform/input_file.h"

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/long_path.h"
#include "platform/name_rules.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

namespace tavrine::platform {

struct InputFile::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

// Every sharing mode: a reader must not stop another program from writing,
// renaming or removing the file, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Described {
    InputFile::Kind kind = InputFile::Kind::stream;
    uint64_t size = 0;
    DWORD error = ERROR_SUCCESS;
};

Described describe(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return {};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) return {InputFile::Kind::regular, 0, GetLastError()};
    return {InputFile::Kind::regular, static_cast<uint64_t>(size.QuadPart), ERROR_SUCCESS};
}

HANDLE open_handle(const std::filesystem::path& given, int& error) {
    // A device is never opened: a console or a serial line would wait for
    // its keyboard or its line, and the null device reads as an empty file.
    if (!name_refusal(utf8_from_path(given)).empty()) {
        error = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring path = system_path(given.native());
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD why = GetLastError();
    // A folder cannot be opened without backup semantics: its refusal says
    // "access denied", which would hide what the name is.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    error = folder ? EISDIR : errno_from_windows(why);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

InputFile::InputFile(std::unique_ptr<Native> native, Kind kind, uint64_t size)
    : native_(std::move(native)), kind_(kind), size_(size) {}

InputFile::~InputFile() { CloseHandle(native_->handle); }

// Opening never waits on Windows: a named pipe without a server fails at once.
std::unique_ptr<InputFile> InputFile::open(const std::filesystem::path& path, bool regular_only, int& error) {
    const HANDLE handle = open_handle(path, error);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const Described described = describe(handle);
    error = 0;
    if (described.error != ERROR_SUCCESS) {
        error = errno_from_windows(described.error);
    } else if (const DWORD type = GetFileType(handle); type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        // A device by another spelling (a console, a serial line): its
        // reads would wait for a person or a line, and nothing ends them.
        error = ENODEV;
    } else if (regular_only && described.kind != Kind::regular) {
        error = ENXIO;
    }
    if (error != 0) {
        CloseHandle(handle);
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->handle = handle;
    return std::unique_ptr<InputFile>(new InputFile(std::move(native), described.kind, described.size));
}

std::unique_ptr<InputFile> InputFile::open_as_named(const std::filesystem::path& path, int& error) {
    return open(path, false, error);
}

std::unique_ptr<InputFile> InputFile::adopt(int descriptor, int& error) {
    const auto crt_handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The handle is made this object's own, and the descriptor closed with
    // its handle, so that each side closes what it holds.
    if (crt_handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), crt_handle, GetCurrentProcess(), &handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = EBADF;
        return nullptr;
    }
    _close(descriptor);
    const Described described = describe(handle);
    auto native = std::make_unique<Native>();
    native->handle = handle;
    error = 0;
    return std::unique_ptr<InputFile>(new InputFile(std::move(native), described.kind, described.size));
}

std::unique_ptr<InputFile> InputFile::standard_input(int& error) {
    const auto crt_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (crt_handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), crt_handle, GetCurrentProcess(), &handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = EBADF;
        return nullptr;
    }
    const Described described = describe(handle);
    auto native = std::make_unique<Native>();
    native->handle = handle;
    error = 0;
    return std::unique_ptr<InputFile>(new InputFile(std::move(native), described.kind, described.size));
}

int64_t InputFile::current_size(int& error) const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(native_->handle, &size)) {
        error = errno_from_windows(GetLastError());
        return -1;
    }
    return size.QuadPart;
}

// ReOpenFile makes a handle of its own on the file this one has open (not
// on its name): positioned reads on one handle of a synchronous file are
// made one after another by the system, while each reopened handle reads on
// its own. Where it is refused, a duplicate of the handle reads the same
// file, in turn with the others.
std::unique_ptr<InputFile> InputFile::duplicate(int& error) const {
    HANDLE handle = ReOpenFile(native_->handle, GENERIC_READ, kShareAll, 0);
    if (handle == INVALID_HANDLE_VALUE &&
        !DuplicateHandle(GetCurrentProcess(), native_->handle, GetCurrentProcess(), &handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = errno_from_windows(GetLastError());
        return nullptr;
    }
    try {
        auto native = std::make_unique<Native>();
        native->handle = handle;
        error = 0;
        return std::unique_ptr<InputFile>(new InputFile(std::move(native), kind_, size_));
    } catch (...) {
        CloseHandle(handle);
        throw;
    }
}

// ReadFile with an OVERLAPPED offset on a handle opened for synchronous I/O
// reads at that offset, whatever other threads do with the handle. (The
// handle's own position moves too, which no caller uses.)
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
