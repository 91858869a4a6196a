/*
 * Puts the given bytes into a file in a newly made directory and removes that whole directory at
 * the end; a failure while setting up throws.
 */
#include "tests/support/temp_file.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tests/support/unique_directory.h"

namespace tavrine {

TempFile::TempFile(std::span<const uint8_t> bytes, std::string_view file_name) {
    const std::filesystem::path made = test::make_unique_directory(std::filesystem::temp_directory_path(), "tavrine-test-");
    if (made.empty()) throw std::runtime_error("cannot create a temporary directory");
    directory_ = made.string();
    path_ = (std::filesystem::path(directory_) / file_name).string();
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + path_);
    // An empty span writes 0 of 0 bytes, which counts as success and leaves an empty file.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that the handle is closed even after a short write; it also reports
    // errors from flushing buffered bytes.
    if (std::fclose(out) != 0 || !written) throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

}  // namespace tavrine
