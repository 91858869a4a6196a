#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/export.h"

namespace tavrine {

// The input files of a conversion, in the order they were added, each once
// by its path: what a dialog's list holds and a command line's arguments
// come to. Paths are the bytes the system names files by (UTF-8 on
// Windows).
class TAVRINE_API InputList {
public:
    InputList();
    InputList(const InputList& other);
    InputList& operator=(const InputList& other);
    InputList(InputList&&) noexcept;
    InputList& operator=(InputList&&) noexcept;
    ~InputList();

    // Appends the file as it is named, unless a path of the same bytes is
    // listed (another spelling of one file stays a second entry; see
    // InputFinder for the command line's rule).
    void add(std::string_view path);
    // Removes the entries at these positions; the others keep their order.
    void remove(std::span<const size_t> positions);
    void clear();

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The entry's path as it was added.
    std::string_view path(size_t position) const;
    // The part of the path after its last '/' (or '\'): what a list shows.
    std::string_view file_name(size_t position) const;
    // Found by walking a folder: it must be a regular file.
    bool found_in_folder(size_t position) const;

private:
    friend class InputFinder;
    friend struct InputListAccess;
    struct State;
    std::unique_ptr<State> state_;  // never null
};

// Adds to a list the files that paths and lists of paths name, as the
// command line takes them: a folder stands for its .las and .kvr files (any
// letter case) in byte order of their names, with `recursive` also for those
// of its sub-folders (not entered through a symbolic link); a path that is
// not a folder is taken as it is, whether it exists or not (converting it
// says what is wrong). Of two paths that name one file (another spelling, a
// link) the first stays. What goes wrong with a folder or a list is said on
// standard error, as the command line says it.
class TAVRINE_API InputFinder {
public:
    // `list` is borrowed for the finder's life.
    explicit InputFinder(InputList& list, bool recursive = false);
    InputFinder(const InputFinder&) = delete;
    InputFinder& operator=(const InputFinder&) = delete;
    ~InputFinder();

    // False when a folder (or one below it) cannot be read; what could be
    // read is listed.
    bool add(std::string_view path);
    // add() for each entry of the list: one per line (a CR before the line
    // end dropped, empty lines skipped), or with `nul_separated` each ended
    // by a NUL byte; `shown` names the list in messages. False when the
    // list was not taken whole (a read error, an entry that names no file,
    // a folder that cannot be read).
    bool add_list(std::FILE* list, std::string_view shown, bool nul_separated = false);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavrine
