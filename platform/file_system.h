#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrine::platform {

// What the engine asks the system about folders and names, for paths of any
// length: on Windows also past MAX_PATH, where the C run-time's stat and
// folder calls (and so std::filesystem's) fail or, listing a folder, read
// another. Errors are errno values.

// Whether `path` names a folder, following links. False also when the
// system cannot tell; `error` then says why (ENOENT for no such name).
bool is_folder(const std::filesystem::path& path, int& error);

// Whether anything holds the name: a file, a folder, a dangling link.
bool name_taken(const std::filesystem::path& path);

struct FolderName {
    std::string name;        // UTF-8, as every name crossing the layer
    bool is_folder = false;  // a folder itself, not a link to one
    int error = 0;           // why what the name is could not be told, else 0
};

// The names in `folder`, "." and ".." left out, in the system's order. 0, or
// the errno of why the folder could not be read to its end: `names` is then
// no listing of it, not even an empty one.
int list_folder(const std::filesystem::path& folder, std::vector<FolderName>& names);

// Makes `folder` and the folders above it that are missing. 0, also when it
// exists already as a folder; otherwise the errno (EEXIST: a file holds a
// name on the way). An empty path is the current folder.
int make_folders(const std::filesystem::path& folder);

}  // namespace tavrine::platform
