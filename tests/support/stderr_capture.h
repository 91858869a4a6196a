#pragma once

#include <string>

#include <gtest/gtest.h>

namespace tavrine {

// Captures everything written to standard error from construction until
// take() (or destruction). One capture at a time.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() {
        if (active_) testing::internal::GetCapturedStderr();
    }

    // What was written since construction; ends the capture.
    std::string take() {
        active_ = false;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool active_ = true;
};

}  // namespace tavrine
