#pragma once

#include <optional>
#include <string>

#include "platform/file_identity.h"

namespace tavrine {

using platform::FileIdentity;

// The identity of what the UTF-8 `path` names (platform::identity_of); none
// when it names nothing (or holds a NUL byte, and so names nothing either).
std::optional<FileIdentity> identity_of(const std::string& path);

}  // namespace tavrine
