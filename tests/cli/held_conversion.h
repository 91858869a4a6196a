#pragma once

// A run of the built binary held midway through a file: its input is a named
// pipe that the test fills with the header and the first points and then
// keeps open, so that the conversion cannot end by itself; once a hidden
// temporary file holds text, the run is certainly midway. What the test does
// then (a signal, a renamed folder, the rest of the points) decides how it
// ends. Nothing depends on timing: the test waits on the file system.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "spawned_tavrine.h"

namespace tavrine::test {

class HeldConversion {
public:
    // Makes the named pipe `pipe` and starts `spawn` (which names it among
    // its arguments), feeds it `fed` bytes of `bytes` and waits until a
    // hidden file in `watched` holds text, one that was not there before it
    // started (another run's). ok() tells whether all of it went.
    HeldConversion(Spawn spawn, const std::filesystem::path& pipe, std::vector<uint8_t> bytes, size_t fed,
                   const std::filesystem::path& watched)
        : bytes_(std::move(bytes)), fed_(fed) {
        std::set<std::filesystem::path> earlier;
        for (const auto& entry : std::filesystem::directory_iterator(watched)) earlier.insert(entry.path());
        if (::mkfifo(pipe.c_str(), 0600) != 0) return;
        // Open for writing before the child starts: the child opens the pipe
        // without waiting, and one nobody writes to would read as empty. Not
        // inherited, or the child would hold a writer itself.
        pipe_in_ = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
        if (pipe_in_ < 0) return;
        child_ = spawn_tavrine(spawn);
        if (child_ <= 0 || feed(0, fed_) != fed_) return;
        for (;;) {
            int status = 0;
            if (::waitpid(child_, &status, WNOHANG) != 0) {
                child_ = -1;  // ended early: nothing to hold
                return;
            }
            for (const auto& entry : std::filesystem::directory_iterator(watched)) {
                std::error_code gone;  // another run may remove a file meanwhile
                const std::uintmax_t size = std::filesystem::file_size(entry.path(), gone);
                if (entry.path().filename().string()[0] == '.' && !earlier.contains(entry.path()) && !gone &&
                    size > 0) {
                    midway_ = true;
                }
            }
            if (midway_) return;
            ::usleep(1000);  // polling; the verdict does not depend on it
        }
    }
    ~HeldConversion() {
        close_pipe();
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    HeldConversion(const HeldConversion&) = delete;
    HeldConversion& operator=(const HeldConversion&) = delete;

    bool ok() const { return midway_; }
    pid_t child() const { return child_; }

    // The rest of the points, then the end of the data.
    void finish_input() {
        feed(fed_, bytes_.size());
        close_pipe();
    }
    // The end of the data, with the rest of the points missing.
    void close_pipe() {
        if (pipe_in_ >= 0) ::close(pipe_in_);
        pipe_in_ = -1;
    }
    Ended wait() {
        const Ended ended = wait_for_end(child_);
        child_ = -1;
        return ended;
    }

private:
    size_t feed(size_t from, size_t to) {
        while (from < to) {
            const ssize_t n = ::write(pipe_in_, bytes_.data() + from, to - from);
            if (n <= 0) break;
            from += static_cast<size_t>(n);
        }
        return from;
    }

    std::vector<uint8_t> bytes_;
    size_t fed_;
    int pipe_in_ = -1;
    pid_t child_ = -1;
    bool midway_ = false;
};

}  // namespace tavrine::test
