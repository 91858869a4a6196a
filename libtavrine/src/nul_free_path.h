#pragma once

#include <filesystem>

namespace tavrine {

// Throws std::invalid_argument for a path holding a NUL byte. The system
// takes a name as ending at its first NUL, so such a path would name another
// file ("a.kvr\0.las" is a.kvr): refused, as Python's own open refuses it.
void expect_nul_free(const std::filesystem::path& path);

}  // namespace tavrine
