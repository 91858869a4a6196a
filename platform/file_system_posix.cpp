#include "platform/file_system.h"

#include <cerrno>
#include <system_error>

namespace tavrine::platform {

namespace fs = std::filesystem;

bool is_folder(const fs::path& path, int& error) {
    std::error_code why;
    const bool folder = fs::is_directory(path, why);
    error = why.value();
    return folder;
}

bool name_taken(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

int list_folder(const fs::path& folder, std::vector<FolderName>& names) {
    names.clear();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        FolderName entry{it->path().filename().native()};
        // Told by the folder's own record where the file system keeps the
        // kind there; otherwise asked of each name, which may fail (a name
        // longer than PATH_MAX below a deep folder, one that went meanwhile).
        // A link is never entered, so its target is not asked about.
        std::error_code kind_error;
        const bool link = it->is_symlink(kind_error);
        if (!kind_error && !link) entry.is_folder = it->is_directory(kind_error);
        entry.error = kind_error.value();
        names.push_back(std::move(entry));
    }
    if (error) {
        names.clear();
        return error.value();
    }
    return 0;
}

int make_folders(const fs::path& folder) {
    if (folder.empty()) return 0;
    std::error_code error;
    fs::create_directories(folder, error);
    return error.value();
}

}  // namespace tavrine::platform
