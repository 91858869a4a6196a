#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavrine::platform {

// What tells one file (or folder) from another whatever its path: two
// spellings, a symbolic link or a hard link to it give the same identity.
// POSIX: st_dev and st_ino. Windows: the volume's serial number and the
// file's index on it; the C run-time's stat gives st_ino = 0 there, which
// would make every file the same.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// None when `path` names nothing that can be opened for its attributes.
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);

// The file standard input reads, when it is one (redirected from a file);
// none for a pipe, a terminal or a closed standard input.
std::optional<FileIdentity> standard_input_identity();

}  // namespace tavrine::platform
