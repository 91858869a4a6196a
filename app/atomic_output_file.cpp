#include "app/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "las/printable_text.h"

namespace tavrine {

namespace {

constexpr int kNameAttempts = 100;
constexpr int kRandomCharacters = 8;  // 62^8 names: collisions are practically impossible
// Room left in a folder entry's 255 bytes for the dot, the dot before the
// random part and the random part itself.
constexpr size_t kMaxBaseInTemporaryName = 200;

// ".NAME.RANDOM" beside the final name: hidden, and never ending in an
// extension that a later run would take for an output.
std::string temporary_name_for(const std::string& final_name, std::random_device& random) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t slash = final_name.rfind('/');
    const size_t base_start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = final_name.substr(0, base_start);
    name += '.';
    name.append(final_name, base_start, kMaxBaseInTemporaryName);
    name += '.';
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters) - 2);
    for (int i = 0; i < kRandomCharacters; ++i) name += kCharacters[pick(random)];
    return name;
}

// 0 or the errno of the failure. Without replacing, the name is taken in
// one step that fails when it exists, so that a file which appeared during
// the run (another run's output, say) is never lost.
int give_final_name(const std::string& temporary, const std::string& final_name,
                    AtomicOutputFile::Existing existing) {
    if (existing == AtomicOutputFile::Existing::replace) {
        return std::rename(temporary.c_str(), final_name.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system that refuses the flag: a hard link fails just as surely
    // when the name is taken, and the temporary name is then let go.
    if (::link(temporary.c_str(), final_name.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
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

AtomicOutputFile::AtomicOutputFile(std::string final_name) : final_name_(std::move(final_name)) {}

AtomicOutputFile::~AtomicOutputFile() { discard(); }

bool AtomicOutputFile::create() {
    discard();
    error_number_ = 0;
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name_for(final_name_, random);
        // Recorded before the file exists, so that no moment is left in which
        // an interruption would find the file but not its name.
        unfinished_.set(name);
        // O_EXCL: the name is this run's alone. Mode 0666: the umask decides.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error_number_ = errno;
            unfinished_.clear();
            if (error_number_ == EEXIST) continue;
            return false;
        }
        stream_ = ::fdopen(fd, "wb");
        if (stream_ == nullptr) {
            error_number_ = errno;
            ::close(fd);
            ::unlink(name.c_str());
            unfinished_.clear();
            return false;
        }
        temporary_name_ = std::move(name);
        return true;
    }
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
    const int rename_error = written && closed ? give_final_name(temporary_name_, final_name_, existing) : 0;
    if (written && closed && rename_error == 0) {
        // Cleared only now: an interruption before the rename still finds
        // the temporary file; one after it finds no file of that name.
        unfinished_.clear();
        temporary_name_.clear();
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
    if (!temporary_name_.empty()) {
        ::unlink(temporary_name_.c_str());
        temporary_name_.clear();
    }
    unfinished_.clear();
}

}  // namespace tavrine
