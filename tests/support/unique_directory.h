#pragma once

#include <filesystem>
#include <string_view>

namespace tavrine::test {

// Creates a new, empty folder in `parent` named `prefix` and six characters
// that no other folder there has (mkdtemp's "XXXXXX"), readable by its owner
// only. Returns its path, or an empty path when none could be made.
std::filesystem::path make_unique_directory(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace tavrine::test
