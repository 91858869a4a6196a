#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tests/support/unique_directory.h"

namespace tavrine::test {

// A fresh folder for one test, removed with its content at the end; files
// are named and listed as UTF-8, as the program names them.
class PlatformTestFolder {
public:
    PlatformTestFolder() : path_(make_unique_directory(std::filesystem::temp_directory_path(), "tavrine_platform_")) {
        EXPECT_FALSE(path_.empty());
    }
    ~PlatformTestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PlatformTestFolder(const PlatformTestFolder&) = delete;
    PlatformTestFolder& operator=(const PlatformTestFolder&) = delete;

    std::filesystem::path path(std::string_view utf8_name) const { return path_ / platform::path_from_utf8(utf8_name); }

    void write(std::string_view utf8_name, const std::string& bytes) const {
        std::ofstream out(path(utf8_name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read(std::string_view utf8_name) const {
        std::ifstream in(path(utf8_name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the folder, hidden ones included, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            found.push_back(platform::utf8_from_path(entry.path().filename()));
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tavrine::test
