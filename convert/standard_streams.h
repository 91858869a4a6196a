#pragma once

namespace tavrine {

// Which of standard input, output and error the program was started
// without.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on each of descriptors 0 to 2 that is closed, before the
// program opens anything else: a file opened while one of them is closed
// would get its number, and messages meant for standard error would be
// written into an output. Call first thing in main; answers which were
// closed, so that a program that needs one of them can say so.
ClosedStandardStreams open_closed_standard_streams();

}  // namespace tavrine
