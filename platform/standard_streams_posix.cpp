/*
 * Tests descriptors 0, 1 and 2 first, then fills the closed ones from /dev/null in ascending
 * order, so that the lowest free number, which open returns, is the one being filled.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavrine::platform {

namespace {

// F_GETFD only reads the descriptor's flags, so the test changes nothing; EBADF is the error for a
// number that is not open.
bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// The lowest free number is the closed one: the lower ones are open.
void fill(int fd) {
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

}  // namespace

ClosedStandardStreams open_closed_standard_streams() {
    ClosedStandardStreams closed;
    closed.input = is_closed(STDIN_FILENO);
    closed.output = is_closed(STDOUT_FILENO);
    closed.error = is_closed(STDERR_FILENO);
    if (closed.input) fill(STDIN_FILENO);
    if (closed.output) fill(STDOUT_FILENO);
    if (closed.error) fill(STDERR_FILENO);
    return closed;
}

}  // namespace tavrine::platform
