#pragma once

#include <cstdio>
#include <string>

namespace tavrine {

// Collects what the program writes to standard error while it lives, so that
// a reader's own message can go into a JSON line as well as to the terminal.
// It swaps the process's descriptor 2: only for a single-threaded stretch of
// the command line, with one capture at a time.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();  // ends the capture; what it held is lost
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture and answers what was written meanwhile; empty when
    // the capture could not be set up (the text then went out directly).
    std::string finish();

private:
    int saved_ = -1;                // the real standard error
    std::FILE* buffer_ = nullptr;   // where descriptor 2 points meanwhile
};

}  // namespace tavrine
