/*
 * Points descriptor 2 at a temporary file from construction until finish() restores it and reads
 * the file back; a null buffer_ means no capture is running.
 */
#include "app/cli/standard_error_capture.h"

#include <unistd.h>

namespace tavrine {

StandardErrorCapture::StandardErrorCapture() {
    std::fflush(stderr);
    buffer_ = std::tmpfile();
    if (buffer_ == nullptr) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(::fileno(buffer_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(buffer_);
        buffer_ = nullptr;
    }
}

StandardErrorCapture::~StandardErrorCapture() { finish(); }

std::string StandardErrorCapture::finish() {
    std::string text;
    if (buffer_ == nullptr) return text;
    // Text that stdio still holds must reach the temporary file before descriptor 2 is switched
    // back.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::rewind(buffer_);
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, buffer_)) > 0;) text.append(block, n);
    std::fclose(buffer_);
    buffer_ = nullptr;
    return text;
}

}  // namespace tavrine
