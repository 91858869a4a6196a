#pragma once

// Windows only: UTF-8 to and from the system's UTF-16, for the Windows
// implementations of the layer. Nothing outside platform/ uses it.

#include <string>
#include <string_view>

namespace tavrine::platform {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace tavrine::platform
