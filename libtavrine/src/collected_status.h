#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "convert/status_line.h"
#include "las/message_sink.h"

namespace tavrine {

// The lines the command line would print for one file, in its order: the
// status lines (the run clears the line with an empty text, which prints
// nothing) and the reader's and writer's messages, which come between them.
class CollectedStatus final : public StatusLine, public MessageSink {
public:
    void set_text(std::string_view text) override {
        if (text.empty()) return;
        line(text);
    }
    void line(std::string_view text) override {
        lines_ += text;
        lines_ += '\n';
    }

    // The lines said since the last call, and none after it.
    std::string take() { return std::exchange(lines_, {}); }

private:
    std::string lines_;
};

// A run without anyone watching its progress.
class NoProgress final : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

}  // namespace tavrine
