#include "platform/pending_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace tavrine::platform {

namespace {

std::string random_suffix(std::random_device& random) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kCharacters[pick(random)];
    return suffix;
}

}  // namespace

std::unique_ptr<PendingOutput> PendingOutput::create(const std::filesystem::path& final_path, int& error) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about
        // a chain of operator+ on strings.
        std::string name = ".";
        name += final_path.filename().native();
        name += '.';
        name += random_suffix(random);
        const std::filesystem::path temporary = final_path.parent_path() / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = errno;
            return nullptr;
        }
        std::FILE* stream = ::fdopen(fd, "wb");
        if (stream == nullptr) {
            error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return nullptr;
        }
        error = 0;
        return std::unique_ptr<PendingOutput>(new PendingOutput(final_path, temporary, stream));
    }
    error = EEXIST;
    return nullptr;
}

int PendingOutput::commit(Existing existing) {
    if (stream_ == nullptr) return EBADF;
    errno = 0;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(stream_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    stream_ = nullptr;
    if (error == 0) {
        const int renamed = existing == Existing::replace
                                ? ::renameat(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path_.c_str())
                                : ::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path_.c_str(),
                                              RENAME_NOREPLACE);
        if (renamed == 0) {
            temporary_path_.clear();
            return 0;
        }
        error = errno;
    }
    discard();
    return error;
}

}  // namespace tavrine::platform
