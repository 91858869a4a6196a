#include "las/message_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/stream_lock.h"

namespace tavrine {

void MessageSink::format_line(const char* format, ...) {
    // Most lines fit the stack buffer; a long file name takes a second pass.
    char buffer[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        va_end(again);
        line(std::string_view(buffer, static_cast<size_t>(length)));
        return;
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    line(text);
}

void StandardErrorSink::line(std::string_view text) {
    // One write per line, as one fprintf made it, and no allocation: a
    // warning said while points are written must not allocate on the hot path.
    char buffer[512];
    if (text.size() < sizeof buffer) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\n';
        std::fwrite(buffer, 1, text.size() + 1, stderr);
        return;
    }
    // Held under the stream's lock, so that no other thread's line lands
    // between the text and its line end.
    const platform::StreamLock lock(stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

MessageSink& standard_error_sink() {
    static StandardErrorSink sink;
    return sink;
}

void CollectingSink::line(std::string_view text) {
    lines_.emplace_back(text);
    if (forward_to_ != nullptr) forward_to_->line(text);
}

std::optional<std::string_view> CollectingSink::first_error() const {
    constexpr std::string_view kError = "ERROR: ";
    for (const std::string& text : lines_)
        if (text.starts_with(kError)) return std::string_view(text).substr(kError.size());
    return std::nullopt;
}

}  // namespace tavrine
