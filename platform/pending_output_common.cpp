/*
 * Closes and deletes an output that was not committed. The destructor goes through discard(),
 * which resets the stream and the path as it releases them, so a repeated call does nothing.
 */
#include "platform/pending_output.h"

#include <cerrno>
#include <system_error>

namespace tavrine::platform {

PendingOutput::PendingOutput(std::filesystem::path final_path, std::filesystem::path temporary_path, std::FILE* stream)
    : final_path_(std::move(final_path)), temporary_path_(std::move(temporary_path)), stream_(stream) {}

PendingOutput::~PendingOutput() { discard(); }

void PendingOutput::discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_path_, ignored);
        temporary_path_.clear();
    }
}

}  // namespace tavrine::platform
