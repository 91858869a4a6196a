#pragma once

#include <string_view>

namespace tavrine {

// The names of the temporary files being written right now, kept in a fixed
// table that a signal handler may read, so that an interrupted program can
// remove what it leaves half written. This table is the program's one piece
// of global mutable state; it exists only for that handler.
//
// A handle holds one entry of the table while its owner has a temporary file
// on disk. When all entries are taken (more files written at once than the
// table holds), a handle holds none and its file is simply not removed on
// interruption.
class UnfinishedOutput {
public:
    UnfinishedOutput();
    ~UnfinishedOutput();  // forgets the name
    UnfinishedOutput(const UnfinishedOutput&) = delete;
    UnfinishedOutput& operator=(const UnfinishedOutput&) = delete;

    // Records the temporary file `name` in the folder open as `folder` (a
    // descriptor that must stay open until clear(); a name too long for the
    // table is not recorded); replaces an earlier one. By the folder's
    // descriptor, not its path: a folder renamed meanwhile still loses the
    // file.
    void set(int folder, std::string_view name);
    // The file is gone or has its final name: nothing to remove any more.
    void clear();

private:
    int slot_ = -1;  // index into the table; -1: none
};

// Removes every recorded temporary file. Async-signal-safe: only atomics and
// unlinkat(); safe to call while a handle is being changed.
void remove_unfinished_outputs() noexcept;

}  // namespace tavrine
