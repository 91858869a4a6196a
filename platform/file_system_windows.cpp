/*
 * Answers what a name stands for, lists folders and makes them through the Win32 calls. Paths
 * first go through system_path or whole_path, so that long ones are accepted, and reported
 * failures come back as errno values by way of errno_from_windows. Nothing is kept between calls,
 * so an answer holds only for the moment it was asked.
 */
#include "platform/file_system.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/long_path.h"
#include "platform/system_error.h"
#include "platform/wide_text.h"

namespace tavrine::platform {

namespace fs = std::filesystem;

namespace {

// A link (symbolic, or a junction) is not walked into, as on POSIX; other
// reparse points, such as a synchronised cloud folder's, are folders.
bool is_link(DWORD attributes, DWORD reparse_tag) {
    // The tag means something only when the reparse attribute is set, so the attribute is tested
    // first.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool is_dot_or_dot_dot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

bool is_folder(const fs::path& path, int& error) {
    // These attributes are a link's own: a link to a folder counts as a folder here, while
    // list_folder marks it as none.
    const DWORD attributes = GetFileAttributesW(system_path(path.native()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = errno_from_windows(GetLastError());
        return false;
    }
    error = 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool name_taken(const fs::path& path) {
    return GetFileAttributesW(system_path(path.native()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int list_folder(const fs::path& folder, std::vector<FolderName>& names) {
    names.clear();
    // The pattern is joined with '\': after "\\?\" the system takes no '/'.
    std::wstring pattern = whole_path(folder.native());
    if (!pattern.ends_with(L'\\')) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        // No name at all, not even "." (a drive's root): an empty folder.
        return why == ERROR_FILE_NOT_FOUND ? 0 : errno_from_windows(why);
    }
    DWORD why = ERROR_SUCCESS;
    // FindFirstFileExW has already filled in the first entry, so it is handled before another is
    // asked for.
    for (;;) {
        if (!is_dot_or_dot_dot(found.cFileName)) {
            FolderName entry{utf8_from_wide(found.cFileName)};
            entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              !is_link(found.dwFileAttributes, found.dwReserved0);
            names.push_back(std::move(entry));
        }
        if (!FindNextFileW(search, &found)) {
            // Kept before FindClose, which may change the last error.
            why = GetLastError();
            break;
        }
    }
    FindClose(search);
    // With any other ending the listing broke off, and a partial one is not handed out.
    if (why != ERROR_NO_MORE_FILES) {
        names.clear();
        return errno_from_windows(why);
    }
    return 0;
}

int make_folders(const fs::path& folder) {
    if (folder.empty()) return 0;
    const std::wstring path = system_path(folder.native());
    if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
    const DWORD why = GetLastError();
    if (why == ERROR_ALREADY_EXISTS) {
        int error = 0;
        return is_folder(folder, error) ? 0 : EEXIST;
    }
    if (why != ERROR_PATH_NOT_FOUND) return errno_from_windows(why);
    // Its parent is missing: made first, and this folder then once more.
    const fs::path parent = folder.parent_path();
    // A root is its own parent and a bare relative name has none: the recursion ends there.
    if (parent == folder || parent.empty()) return errno_from_windows(why);
    if (const int error = make_folders(parent); error != 0) return error;
    // For "C:\a\b\" with "a" missing, the parent path is "C:\a\b", which the recursion makes; this
    // call then finds it existing, which counts as success.
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return errno_from_windows(GetLastError());
}

}  // namespace tavrine::platform
