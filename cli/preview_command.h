#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrine {

// The picture --preview writes: its size, from --preview-size WIDTHxHEIGHT.
struct PreviewSize {
    uint32_t width = 256;
    uint32_t height = 256;
};

// Why `text` is no picture size ("0x10"), in the words of the command
// line's checks; empty when it is one, then set in `size`.
std::string preview_size_refusal(std::string_view text, PreviewSize* size = nullptr);

// Writes a top view of `input` into the PNG file `output` (tavrine
// --preview) as a conversion writes its output: whole or not at all, never
// over the input, over an existing file only with `overwrite`, never into a
// pipe or a device. The reader's messages and what goes wrong go to
// standard error. Returns the exit status: 0 written, 1 when the file could
// not be read or the picture written, or when its points ended early (the
// picture then shows those read).
int write_preview(const std::string& input, const std::string& output, PreviewSize size, bool overwrite);

}  // namespace tavrine
