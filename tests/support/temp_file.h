#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrine {

// A file holding the given bytes inside a fresh private directory, so that
// outputs written next to it cannot collide with other tests. The directory
// and everything in it are removed on destruction.
class TempFile {
public:
    explicit TempFile(std::span<const uint8_t> bytes, std::string_view file_name = "input.las");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    const std::string& path() const { return path_; }
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    std::string path_;
};

}  // namespace tavrine
