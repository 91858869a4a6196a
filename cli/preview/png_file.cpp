#include "cli/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavrine {

namespace {

// The library's simplified interface frees what it took when it is done.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

}  // namespace

// Encoded in memory first, so that what goes wrong with the file is the
// system's own reason rather than the encoder's.
bool write_png(const std::string& path, const TopView& view, std::string& error) {
    PngImage png;
    png.image.width = view.width;
    png.image.height = view.height;
    png.image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(4 * view.width);
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, view.rgba.data(), stride, nullptr)) {
        error = png.image.message;
        return false;
    }
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, view.rgba.data(), stride, nullptr)) {
        error = png.image.message;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, size, file) == size && std::fflush(file) == 0;
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written) {
        error = std::strerror(written ? errno : write_error);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace tavrine
