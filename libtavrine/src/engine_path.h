#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrine {

// The engine names files by UTF-8 bytes (on POSIX, the bytes the system
// uses); the public interface by std::filesystem::path, UTF-16 on Windows.
// These two are the only crossings between them, through the platform layer.
std::string engine_path(const std::filesystem::path& path);
std::filesystem::path public_path(std::string_view path);

}  // namespace tavrine
