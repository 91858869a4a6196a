#pragma once

// A status line, a progress bar and a run observer that remember every call,
// so that tests can check what a run showed without any window or terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/run_observer.h"
#include "convert/status_line.h"

namespace tavrine::test {

class RecordingStatusLine : public StatusLine {
public:
    void set_text(std::string_view text) override { texts.emplace_back(text); }
    std::string last() const { return texts.empty() ? std::string() : texts.back(); }

    std::vector<std::string> texts;
};

class RecordingProgressBar : public ProgressBar {
public:
    void set_range(int64_t low, int64_t high) override { ranges.emplace_back(low, high); }
    void set_position(int64_t position) override { positions.push_back(position); }
    void begin_file(int32_t index, int32_t count) override { files.emplace_back(index, count); }
    void set_points(int64_t done, int64_t total) override { points.emplace_back(done, total); }

    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<int64_t> positions;
    std::vector<std::pair<int32_t, int32_t>> files;   // index, count
    std::vector<std::pair<int64_t, int64_t>> points;  // done, total
};

class RecordingObserver : public RunObserver {
public:
    struct File {
        int32_t index;
        std::string path;
        FileOutcome outcome;
        std::vector<std::string> messages;
    };
    void file_done(const FileReport& report) override {
        files.push_back({report.index, std::string(report.path), report.outcome,
                         std::vector<std::string>(report.messages.begin(), report.messages.end())});
    }

    std::vector<File> files;
};

}  // namespace tavrine::test
