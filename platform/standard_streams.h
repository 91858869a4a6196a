#pragma once

namespace tavrine::platform {

// Which of standard input, output and error the program was started
// without.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens the null device (/dev/null, NUL) in the place of each standard
// stream that is closed, before the program opens anything else: on POSIX a
// file opened while descriptor 0, 1 or 2 is closed would get its number, and
// messages meant for standard error would be written into an output; on
// Windows the C streams of a missing handle fail every write. Call first
// thing in main; answers which were closed, so that a program that needs
// one of them can say so.
ClosedStandardStreams open_closed_standard_streams();

}  // namespace tavrine::platform
