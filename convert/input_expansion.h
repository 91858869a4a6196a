#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/path_identity.h"
#include "convert/list_entries.h"

namespace tavrine {

// One input of a run.
struct InputFile {
    std::string path;
    // Where the part of `path` that an output folder keeps begins: the file
    // name, or for a file found by walking a folder, its path below it.
    size_t output_name_start = 0;
    // Found by walking a folder rather than named: it must be a regular file.
    // Whoever may write into a shared folder could otherwise stall a batch
    // with a named pipe that nobody writes to.
    bool found_in_folder = false;

    std::string_view output_name() const { return std::string_view(path).substr(output_name_start); }
};

// Turns the paths a user names (arguments, lines of a list) into the input
// files of a run, in the order named, each file once: two paths that name one
// file (another spelling, a symbolic link) count as the first of them.
class InputExpansion {
public:
    explicit InputExpansion(bool recursive) : recursive_(recursive) {}

    // A path that is not a folder is taken as it is, whether it exists or
    // not: converting it reports what is wrong. A folder stands for its .las
    // and .kvr files (any letter case) in name order; with recursion also for
    // those of its sub-folders, each sub-folder at the place of its name
    // (sub-folders reached through a symbolic link are not entered). False,
    // after a message on standard error, when a folder cannot be read; what
    // could be read is kept.
    bool add(std::string_view path);

    // add() for each entry of `list` (see read_list_entries), which names
    // it `shown` in messages. False when the list was not taken whole.
    bool add_list(std::FILE* list, std::string_view shown, ListSeparator separator = ListSeparator::line);

    const std::vector<InputFile>& files() const { return files_; }
    // The paths named that gave no file to list: a folder (or one below it)
    // that could not be read, a list's entry refused as no path. The run
    // counts each as a file that failed, as the status does.
    size_t refused() const { return refused_; }

private:
    // `prefix` is the folder's path as named, ending in a separator (or in
    // a drive's colon); `found` counts the inputs seen, listed before or
    // not. Returns false when this folder or one below it cannot be read.
    // `shown` names the folder in messages: as the user gave it, or for a
    // sub-folder, its path below that.
    bool add_folder(const std::string& prefix, const std::string& shown, size_t output_name_start, size_t& found);
    void add_file(std::string path, size_t output_name_start, bool found_in_folder);

    bool recursive_;
    std::vector<InputFile> files_;
    // Files listed, for lists of many thousand: by their identity where the
    // path names a file, else by the path itself.
    std::set<FileIdentity> identities_;
    std::unordered_set<std::string> listed_;
    size_t refused_ = 0;
};

// True when `name` ends in .las or .kvr, in any letter case.
bool has_input_extension(std::string_view name);

}  // namespace tavrine
