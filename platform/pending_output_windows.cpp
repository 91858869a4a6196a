#include "platform/pending_output.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/long_path.h"
#include "platform/name_rules.h"
#include "platform/pending_table.h"
#include "platform/system_error.h"
#include "platform/temporary_name.h"
#include "platform/text_encoding.h"
#include "platform/wide_text.h"
#include "platform/written_stream.h"

namespace tavrine::platform {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kRandomCharacters = kTemporaryRandomCharacters;
// A name of 255 UTF-16 units at most: room for the dots and the random part.
constexpr size_t kMaxBaseInTemporaryName = 200;
// The longest path the system takes ("\\?\" and all), with its
// terminating NUL: every temporary file is recorded, however deep its folder.
constexpr size_t kPathCapacity = 32768;

struct Unfinished {
    wchar_t path[kPathCapacity] = {};
};

// Global on purpose: the console's control handler has no other way to reach it.
PendingTable<Unfinished> g_unfinished;

std::wstring temporary_name_for(std::wstring_view base, std::random_device& random) {
    static constexpr wchar_t kCharacters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = L".";
    name.append(base.substr(0, kMaxBaseInTemporaryName));
    name += L'.';
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters / sizeof kCharacters[0]) - 2);
    for (size_t i = 0; i < kRandomCharacters; ++i) name += kCharacters[pick(random)];
    return name;
}

size_t wide_file_name_start(std::wstring_view path) {
    const size_t separator = path.find_last_of(L"/\\");
    if (separator != std::wstring_view::npos) return separator + 1;
    if (path.size() >= 2 && path[1] == L':') return 2;
    return 0;
}

}  // namespace

struct PendingOutput::Native {
    std::wstring final_path;  // as the system's calls take it (system_path)
    std::wstring temporary;   // the temporary file's path, the same way; empty once gone
    int slot = -1;           // in g_unfinished

    ~Native() { g_unfinished.release(slot); }
};

PendingOutput::PendingOutput(std::unique_ptr<Native> native, std::filesystem::path temporary_path, std::FILE* stream)
    : native_(std::move(native)), temporary_path_(std::move(temporary_path)), stream_(stream) {}

PendingOutput::~PendingOutput() { discard(); }

std::unique_ptr<PendingOutput> PendingOutput::create(const std::filesystem::path& final_path, int& error) {
    // The commit would give the output another name than the one asked
    // for, or hand a device the text.
    if (!name_refusal(utf8_from_path(final_path)).empty()) {
        error = EINVAL;
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    const std::wstring& named = final_path.native();
    const size_t base_start = wide_file_name_start(named);
    const std::wstring folder = named.substr(0, base_start);
    const std::wstring_view base = std::wstring_view(named).substr(base_start);
    native->final_path = system_path(named);
    native->slot = g_unfinished.claim();
    std::random_device random;
    error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::wstring shown = folder + temporary_name_for(base, random);
        const std::wstring temporary = system_path(shown);
        // Whole, so that it names the file whatever folder the handler's
        // thread would resolve a relative one from.
        const std::wstring removable = whole_path(shown);
        // Recorded before the file exists, so that no moment is left in which
        // an interruption would find the file but not its name.
        g_unfinished.record(native->slot, [&](Unfinished& entry) {
            if (removable.size() >= kPathCapacity) return false;
            std::wmemcpy(entry.path, removable.c_str(), removable.size() + 1);
            return true;
        });
        // CREATE_NEW: the name is this run's alone. FILE_SHARE_DELETE lets the
        // control handler, on another thread, remove the file while this
        // handle is still open (it goes when the handle closes, at the latest
        // as the program ends).
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD why = GetLastError();
            g_unfinished.forget(native->slot);
            error = errno_from_windows(why);
            if (error == EEXIST) continue;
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
            g_unfinished.forget(native->slot);
            return nullptr;
        }
        native->temporary = temporary;
        return std::unique_ptr<PendingOutput>(new PendingOutput(std::move(native), std::filesystem::path(shown), stream));
    }
    return nullptr;
}

// MoveFileExW renames in one step: without MOVEFILE_REPLACE_EXISTING it
// fails with ERROR_ALREADY_EXISTS when the name is taken (std::rename never
// replaces on Windows, and replacing by removing first would leave a moment
// with neither file); MOVEFILE_WRITE_THROUGH returns only once the rename is
// on disk.
int PendingOutput::commit(Existing existing) {
    if (stream_ == nullptr) return EBADF;
    int error = close_written_stream(stream_);
    if (error == 0) {
        DWORD flags = MOVEFILE_WRITE_THROUGH;
        if (existing == Existing::replace) flags |= MOVEFILE_REPLACE_EXISTING;
        if (MoveFileExW(native_->temporary.c_str(), native_->final_path.c_str(), flags)) {
            g_unfinished.forget(native_->slot);
            native_->temporary.clear();
            temporary_path_.clear();
            return 0;
        }
        const DWORD why = GetLastError();
        // A folder under the final name refuses the move as "access denied":
        // the name is taken, as on POSIX.
        const DWORD attributes = GetFileAttributesW(native_->final_path.c_str());
        const bool taken = existing == Existing::keep && attributes != INVALID_FILE_ATTRIBUTES;
        error = taken ? EEXIST : errno_from_windows(why);
    }
    discard();
    return error;
}

void PendingOutput::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!native_->temporary.empty()) {
        DeleteFileW(native_->temporary.c_str());
        native_->temporary.clear();
        temporary_path_.clear();
    }
    g_unfinished.forget(native_->slot);
}

namespace {

// 100-nanosecond ticks from 1601 to 1970.
constexpr int64_t kTicksBefore1970 = 116'444'736'000'000'000;

bool written_before(const FILETIME& written, std::chrono::system_clock::time_point started) {
    const int64_t ticks = static_cast<int64_t>((uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime);
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto time = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks - kTicksBefore1970)));
    return time < started;
}

// Removes the file when it is abandoned; true when it was.
bool remove_if_abandoned(const std::wstring& path, std::chrono::system_clock::time_point started) {
    // Sharing nothing: a live run's handle makes this fail with a sharing
    // violation. Once open, the file is this run's alone until it is gone.
    const HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    bool removed = false;
    if (GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        written_before(information.ftLastWriteTime, started)) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        removed = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    }
    CloseHandle(handle);
    return removed;
}

}  // namespace

size_t remove_abandoned_outputs(const std::filesystem::path& folder, std::chrono::system_clock::time_point started,
                                const std::function<bool(std::string_view)>& is_output_name) {
    std::wstring prefix = whole_path(folder.empty() ? std::wstring(L".") : folder.native());
    if (!prefix.ends_with(L'\\')) prefix += L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((prefix + L'*').c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return 0;
    size_t removed = 0;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        const std::string name = utf8_from_wide(found.cFileName);
        const std::optional<std::string_view> output = output_name_of_temporary(name);
        if (!output || !is_output_name(*output)) continue;
        if (remove_if_abandoned(system_path(prefix + found.cFileName), started)) ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

void remove_pending_outputs() noexcept {
    g_unfinished.remove_recorded([](const Unfinished& entry) { DeleteFileW(entry.path); });
}

}  // namespace tavrine::platform
