#include "platform/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/pending_table.h"
#include "platform/temporary_name.h"
#include "platform/written_stream.h"

namespace tavrine::platform {

namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kRandomCharacters = kTemporaryRandomCharacters;  // 62^8 names: collisions are practically impossible
// Room left in a folder entry's 255 bytes for the dot, the dot before the
// random part and the random part itself.
constexpr size_t kMaxBaseInTemporaryName = 200;
constexpr size_t kNameCapacity = 256;  // a folder entry's name, with its terminating NUL

struct Unfinished {
    int folder = -1;
    char name[kNameCapacity] = {};
};

// Global on purpose: a signal handler has no other way to reach it.
PendingTable<Unfinished> g_unfinished;

// ".NAME.RANDOM": hidden, and never ending in an extension that a later run
// would take for an output.
std::string temporary_name_for(std::string_view base, std::random_device& random) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".";
    name.append(base.substr(0, kMaxBaseInTemporaryName));
    name += '.';
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters) - 2);
    for (size_t i = 0; i < kRandomCharacters; ++i) name += kCharacters[pick(random)];
    return name;
}

// 0 or the errno of the failure. Without replacing, the name is taken in
// one step that fails when it exists, so that a file which appeared during
// the run (another run's output, say) is never lost.
int give_final_name(int folder, const std::string& temporary, const std::string& final_name,
                    PendingOutput::Existing existing) {
    if (existing == PendingOutput::Existing::replace) {
        return ::renameat(folder, temporary.c_str(), folder, final_name.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(folder, temporary.c_str(), folder, final_name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system that refuses the flag: a hard link fails just as surely
    // when the name is taken, and the temporary name is then let go.
    if (::linkat(folder, temporary.c_str(), folder, final_name.c_str(), 0) != 0) return errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    return 0;
}

}  // namespace

struct PendingOutput::Native {
    int folder = -1;           // the folder, from create() to the end
    std::string final_base;    // the final name in the folder
    std::string temporary;     // the temporary name in the folder; empty once gone
    int slot = -1;             // in g_unfinished

    ~Native() {
        // Before the folder's descriptor goes: the table must never name a
        // descriptor that is closed, or that a later file reuses.
        g_unfinished.release(slot);
        if (folder >= 0) ::close(folder);
    }
};

PendingOutput::PendingOutput(std::unique_ptr<Native> native, std::filesystem::path temporary_path, std::FILE* stream)
    : native_(std::move(native)), temporary_path_(std::move(temporary_path)), stream_(stream) {}

PendingOutput::~PendingOutput() { discard(); }

std::unique_ptr<PendingOutput> PendingOutput::create(const std::filesystem::path& final_path, int& error) {
    const std::string& final_name = final_path.native();
    const size_t slash = final_name.rfind('/');
    const size_t base_start = slash == std::string::npos ? 0 : slash + 1;
    auto native = std::make_unique<Native>();
    native->final_base = final_name.substr(base_start);
    native->slot = g_unfinished.claim();
    // The folder is held from here to the end: the temporary file is made,
    // named and removed in it even when it is renamed or moved meanwhile,
    // so that nothing is left behind in it under its new name.
    const std::string folder_name = base_start == 0 ? std::string(".") : final_name.substr(0, base_start);
    native->folder = ::open(folder_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (native->folder < 0) {
        error = errno;
        return nullptr;
    }
    std::random_device random;
    error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name_for(native->final_base, random);
        // Recorded before the file exists, so that no moment is left in which
        // an interruption would find the file but not its name.
        g_unfinished.record(native->slot, [&](Unfinished& entry) {
            if (name.size() >= kNameCapacity) return false;
            entry.folder = native->folder;
            std::memcpy(entry.name, name.data(), name.size());
            entry.name[name.size()] = '\0';
            return true;
        });
        // O_EXCL: the name is this run's alone. Mode 0666: the umask decides.
        const int fd = ::openat(native->folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            g_unfinished.forget(native->slot);
            if (error == EEXIST) continue;
            return nullptr;
        }
        // Held until the stream closes, so that no later run takes the file
        // for one a killed run left. A file system without such locks holds
        // nothing, and a later run then removes nothing either.
        ::flock(fd, LOCK_EX | LOCK_NB);
        std::FILE* stream = ::fdopen(fd, "wb");
        if (stream == nullptr) {
            error = errno;
            ::close(fd);
            ::unlinkat(native->folder, name.c_str(), 0);
            g_unfinished.forget(native->slot);
            return nullptr;
        }
        native->temporary = std::move(name);
        std::filesystem::path temporary_path(final_name.substr(0, base_start) + native->temporary);
        return std::unique_ptr<PendingOutput>(new PendingOutput(std::move(native), std::move(temporary_path), stream));
    }
    return nullptr;
}

int PendingOutput::commit(Existing existing) {
    if (stream_ == nullptr) return EBADF;
    int error = close_written_stream(stream_);
    if (error == 0) {
        error = give_final_name(native_->folder, native_->temporary, native_->final_base, existing);
        if (error == 0) {
            // Forgotten only now: an interruption before the rename still
            // finds the temporary file; one after it finds no file of that name.
            g_unfinished.forget(native_->slot);
            native_->temporary.clear();
            temporary_path_.clear();
            return 0;
        }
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
        ::unlinkat(native_->folder, native_->temporary.c_str(), 0);
        native_->temporary.clear();
        temporary_path_.clear();
    }
    g_unfinished.forget(native_->slot);
}

namespace {

bool written_before(const struct stat& status, std::chrono::system_clock::time_point started) {
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return written < started;
}

// Removes the file when it is abandoned; true when it was.
bool remove_if_abandoned(int folder, const char* name, std::chrono::system_clock::time_point started) {
    // O_NONBLOCK: a FIFO of that name must not stall the run; O_NOFOLLOW: a
    // link is nobody's temporary file.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool removed = false;
    // The lock is taken only when no live run holds it, and kept until the
    // name is gone: no run can take the file back meanwhile.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && written_before(status, started) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = ::unlinkat(folder, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

size_t remove_abandoned_outputs(const std::filesystem::path& folder, std::chrono::system_clock::time_point started,
                                const std::function<bool(std::string_view)>& is_output_name) {
    const int folder_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return 0;
    // The listing reads its own descriptor; the removals go through this one.
    const int listed_fd = ::dup(folder_fd);
    DIR* listing = listed_fd >= 0 ? ::fdopendir(listed_fd) : nullptr;
    if (listing == nullptr) {
        if (listed_fd >= 0) ::close(listed_fd);
        ::close(folder_fd);
        return 0;
    }
    size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<std::string_view> output = output_name_of_temporary(entry->d_name);
        if (!output || !is_output_name(*output)) continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        if (remove_if_abandoned(folder_fd, entry->d_name, started)) ++removed;
    }
    ::closedir(listing);
    ::close(folder_fd);
    return removed;
}

void remove_pending_outputs() noexcept {
    g_unfinished.remove_recorded([](const Unfinished& entry) { ::unlinkat(entry.folder, entry.name, 0); });
}

}  // namespace tavrine::platform
