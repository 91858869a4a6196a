/*
 * Builds an identity from the device and inode numbers the system reports, for a path or for
 * standard input.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavrine::platform {

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows links, so a symbolic link gives its target's identity and a dangling one gives
    // none.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> standard_input_identity() {
    struct stat status {};
    // fstat succeeds on pipes and terminals too, so the file type must be checked as well.
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace tavrine::platform
