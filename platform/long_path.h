#pragma once

// Windows only: the spelling of a path that the system's calls take
// whatever its length. Nothing outside platform/ uses it.

#include <string>
#include <string_view>

namespace tavrine::platform {

// The whole path, resolved as the system resolves a name (the current
// folder, "." and "..", '/' for '\'), after "\\?\" ("\\?\UNC\" for a share)
// once it is too long for MAX_PATH: the calls then take up to 32,767 units,
// whether or not long paths are turned on for the machine. A path already
// so spelled, and a device's ("\\.\"), stay as they are.
std::wstring whole_path(std::wstring_view path);

// `path` as it is while its whole path is short enough for every call
// (folders take 12 units less than files), else whole_path(path).
std::wstring system_path(std::wstring_view path);

}  // namespace tavrine::platform
