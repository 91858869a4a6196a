#include "convert/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include "las/printable_text.h"

namespace tavrine {

namespace {

constexpr int kNameAttempts = 100;
constexpr int kRandomCharacters = 8;  // 62^8 names: collisions are practically impossible
// Room left in a folder entry's 255 bytes for the dot, the dot before the
// random part and the random part itself.
constexpr size_t kMaxBaseInTemporaryName = 200;

// ".NAME.RANDOM": hidden, and never ending in an extension that a later run
// would take for an output.
std::string temporary_name_for(std::string_view base, std::random_device& random) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".";
    name.append(base.substr(0, kMaxBaseInTemporaryName));
    name += '.';
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters) - 2);
    for (int i = 0; i < kRandomCharacters; ++i) name += kCharacters[pick(random)];
    return name;
}

// 0 or the errno of the failure. Without replacing, the name is taken in
// one step that fails when it exists, so that a file which appeared during
// the run (another run's output, say) is never lost.
int give_final_name(int folder, const std::string& temporary, const std::string& final_name,
                    AtomicOutputFile::Existing existing) {
    if (existing == AtomicOutputFile::Existing::replace) {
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

std::string cannot_write_message(std::string_view name, int error_number) {
    std::string text = "ERROR: cannot write '";
    text += printable(name);
    text += "': ";
    text += std::strerror(error_number);
    return text;
}

AtomicOutputFile::AtomicOutputFile(std::string final_name) : final_name_(std::move(final_name)) {
    const size_t slash = final_name_.rfind('/');
    base_start_ = slash == std::string::npos ? 0 : slash + 1;
}

AtomicOutputFile::~AtomicOutputFile() { discard(); }

bool AtomicOutputFile::create() {
    discard();
    error_number_ = 0;
    // The folder is held from here to the end: the temporary file is made,
    // named and removed in it even when it is renamed or moved meanwhile,
    // so that nothing is left behind in it under its new name.
    const std::string folder_name = base_start_ == 0 ? std::string(".") : final_name_.substr(0, base_start_);
    folder_ = ::open(folder_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error_number_ = errno;
        return false;
    }
    const std::string_view base = std::string_view(final_name_).substr(base_start_);
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name_for(base, random);
        // Recorded before the file exists, so that no moment is left in which
        // an interruption would find the file but not its name.
        unfinished_.set(folder_, name);
        // O_EXCL: the name is this run's alone. Mode 0666: the umask decides.
        const int fd = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error_number_ = errno;
            unfinished_.clear();
            if (error_number_ == EEXIST) continue;
            close_folder();
            return false;
        }
        stream_ = ::fdopen(fd, "wb");
        if (stream_ == nullptr) {
            error_number_ = errno;
            ::close(fd);
            ::unlinkat(folder_, name.c_str(), 0);
            unfinished_.clear();
            close_folder();
            return false;
        }
        temporary_base_ = std::move(name);
        temporary_name_ = final_name_.substr(0, base_start_) + temporary_base_;
        return true;
    }
    close_folder();
    return false;
}

bool AtomicOutputFile::commit(Existing existing) {
    if (stream_ == nullptr) {
        if (error_number_ == 0) error_number_ = EBADF;
        return false;
    }
    errno = 0;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // A stream can fail without an error number; it must not read as success.
    if (!written) error_number_ = errno != 0 ? errno : EIO;
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (written && !closed) error_number_ = errno != 0 ? errno : EIO;
    const int rename_error =
        written && closed ? give_final_name(folder_, temporary_base_, final_name_.substr(base_start_), existing) : 0;
    if (written && closed && rename_error == 0) {
        // Cleared only now: an interruption before the rename still finds
        // the temporary file; one after it finds no file of that name.
        unfinished_.clear();
        temporary_name_.clear();
        temporary_base_.clear();
        close_folder();
        return true;
    }
    if (written && closed) error_number_ = rename_error;
    close_and_remove();
    return false;
}

void AtomicOutputFile::discard() { close_and_remove(); }

std::string AtomicOutputFile::error_message() const { return cannot_write_message(final_name_, error_number_); }

void AtomicOutputFile::close_and_remove() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_base_.empty()) {
        ::unlinkat(folder_, temporary_base_.c_str(), 0);
        temporary_name_.clear();
        temporary_base_.clear();
    }
    // Before the folder's descriptor goes: the table must never name a
    // descriptor that is closed, or that a later file reuses.
    unfinished_.clear();
    close_folder();
}

void AtomicOutputFile::close_folder() {
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

}  // namespace tavrine
