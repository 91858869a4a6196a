#include "tavrine/app/line_names.h"

#include <map>
#include <string_view>

#include "tavrine/printable_text.h"

namespace tavrine {

namespace {

// The folder part of a path: what comes before its last '/' (or '\'),
// without trailing separators; "." for a bare name, "/" for the root.
std::string_view folder_of(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return ".";
    std::string_view folder = path.substr(0, slash);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
    return folder.empty() ? std::string_view("/") : folder;
}

// The last `parts` components of a folder, or all of it when it has fewer.
std::string_view last_parts(std::string_view folder, size_t parts) {
    size_t start = folder.size();
    for (size_t found = 0; found < parts; ++found) {
        const size_t slash = folder.find_last_of("/\\", start == 0 ? 0 : start - 1);
        if (slash == std::string_view::npos || start == 0) return folder;
        start = slash;
    }
    return folder.substr(start + 1);
}

}  // namespace

std::vector<std::string> list_line_names(const InputList& list) {
    std::map<std::string_view, std::vector<size_t>> by_name;
    for (size_t i = 0; i < list.size(); ++i) by_name[list.file_name(i)].push_back(i);

    std::vector<std::string> names(list.size());
    for (size_t i = 0; i < list.size(); ++i) names[i] = printable_text(list.file_name(i));
    for (const auto& [name, entries] : by_name) {
        if (entries.size() < 2) continue;
        // One more folder each time until no two entries show the same;
        // entries whose whole folders are alike (another spelling) stop there.
        for (size_t parts = 1;; ++parts) {
            std::map<std::string_view, int> seen;
            bool whole = true;
            for (size_t entry : entries) {
                const std::string_view folder = folder_of(list.path(entry));
                const std::string_view shown = last_parts(folder, parts);
                whole = whole && shown.size() == folder.size();
                ++seen[shown];
            }
            bool apart = true;
            for (const auto& [shown, count] : seen) apart = apart && count == 1;
            if (!apart && !whole) continue;
            for (size_t entry : entries) {
                names[entry] += " \xe2\x80\x94 ";  // an em dash
                names[entry] += printable_text(last_parts(folder_of(list.path(entry)), parts));
            }
            break;
        }
    }
    return names;
}

}  // namespace tavrine
