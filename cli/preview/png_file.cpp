#include "cli/png_file.h"

#include <png.h>

namespace tavrine {

namespace {

// The library's simplified interface frees what it took when it is done.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

}  // namespace

// Encoded in memory, so that the file is written in one piece, as a
// conversion's output is, and what goes wrong with it is the system's own
// reason rather than the encoder's.
bool encode_png(const TopView& view, std::vector<uint8_t>& bytes, std::string& error) {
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
    bytes.resize(size);
    if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, view.rgba.data(), stride, nullptr)) {
        error = png.image.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

}  // namespace tavrine
