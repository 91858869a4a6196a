#include "cli/terminal_observer.h"

#include <cstring>
#include <limits>

namespace tavrine {

namespace {

int64_t clamped(uint64_t count) {
    return count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(count);
}

}  // namespace

void TerminalObserver::status(std::string_view text) {
    if (quiet_ && !text.empty() && !text.starts_with("ERROR") && !text.starts_with("WARNING")) {
        held_ = text;
        return;
    }
    status_.set_text(text);
}

void TerminalObserver::print_held_line() {
    status_.set_text(held_);
    held_.clear();
}

void TerminalObserver::message(std::string_view line) {
    // One write per line, so that a line comes out whole beside other
    // writers of the terminal.
    char buffer[512];
    if (line.size() < sizeof buffer) {
        std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\n';
        std::fwrite(buffer, 1, line.size() + 1, out_);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
}

void TerminalObserver::file_started(size_t index, size_t count) {
    if (bar_ == nullptr) return;
    bar_->begin_file(static_cast<int32_t>(index), static_cast<int32_t>(count));
    file_fresh_ = true;
}

// The bar's rate counts from the file's first progress, which also gives
// its total.
void TerminalObserver::progress(uint64_t done, uint64_t total) {
    if (bar_ == nullptr) return;
    if (file_fresh_) {
        bar_->set_range(0, clamped(total) / 1000);
        file_fresh_ = false;
    }
    bar_->set_points(clamped(done), clamped(total));
}

}  // namespace tavrine
