#pragma once

#include <optional>
#include <string>

#include "platform/file_identity.h"

namespace tavrine {

using platform::FileIdentity;

// The identity of what the UTF-8 `path` names (platform::identity_of); none
// when it names nothing (or holds a NUL byte, and so names nothing either).
std::optional<FileIdentity> identity_of(const std::string& path);

// Whether an output under `output` would replace the file `input`: the same
// string, or two names (a link, another spelling) of one file; for the
// input "-", the file standard input reads.
bool names_same_file(const std::string& input, const std::string& output);

}  // namespace tavrine
