#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "tavrine/export.h"

namespace tavrine {

// A file that cannot be read as asked. what() is the text the command line
// prints for the same file, line for line ("ERROR: wrong file signature
// 'LASX'"), several lines joined by '\n'; for a file it rejects without a
// word of its reader's, its status line "ERROR: cannot open file.".
class TAVRINE_API Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);
    ~Error() override;
};

// The file could not be opened at all: missing, not permitted, a folder.
// what() is the command line's line for it: "ERROR: cannot open file 'NAME'".
class TAVRINE_API OpenError : public Error {
public:
    OpenError(const std::string& message, int error_number);
    ~OpenError() override;

    // The system's errno for the failure: ENOENT, EACCES, EISDIR ... (EBUSY
    // on Windows for a file another program holds without sharing it).
    int error_number() const noexcept { return error_number_; }
    // The system's text for error_number(): "No such file or directory",
    // on Windows "File in use by another program" for EBUSY.
    std::string reason() const;

private:
    int error_number_;
};

// The points of the file ended before the last one asked for: the file is
// cut short or a chunk is damaged. The caller's arrays hold the points read
// before the end, from their first entry on; the entries after those mean nothing.
class TAVRINE_API IncompleteFileError : public Error {
public:
    IncompleteFileError(const std::string& message, uint64_t points_read);
    ~IncompleteFileError() override;

    // How many of the points asked for were read and stored.
    uint64_t points_read() const noexcept { return points_read_; }

private:
    uint64_t points_read_;
};

// A call stopped on request, through the std::stop_token it was given:
// no fault of the file, so no Error. What a stopped call leaves is said
// where the call is declared.
class TAVRINE_API Cancelled : public std::runtime_error {
public:
    Cancelled();
    ~Cancelled() override;
};

}  // namespace tavrine
