#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrine {

// What tells one file (or folder) from another whatever its path: two
// spellings, a symbolic link or a hard link to it give the same identity.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t number = 0;  // the file's number on its device

    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of what `path` names; none when it names nothing (or holds a
// NUL byte, and so names nothing either).
std::optional<FileIdentity> identity_of(const std::string& path);

}  // namespace tavrine
