/*
 * Keeps an ordered list of paths in parallel arrays that share one index, next to a hash set that
 * turns duplicates away. Deletion takes two steps: an entry is first marked by emptying its path,
 * which leaves the other indexes as they were, and compacting later closes the gaps. The getters
 * and the walk treat an emptied path as no entry.
 */
#include "convert/path_list.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace tavrine {

namespace {

// Position where the file name of `path` begins: right after the last '/' or
// '\\' found at position 1 or later. A separator at position 0 is the root,
// and the name then still begins at 0 when no other separator follows.
size_t file_name_start(std::string_view path) {
    // For "dir/a.las" the separator at position 3 is met with i = 4, so the name begins at 4; for
    // "dir/" it begins at 4 too and is empty.
    for (size_t i = path.size(); i > 1; --i) {
        const char c = path[i - 1];
        if (c == '\\' || c == '/') return i;
    }
    return 0;
}

}  // namespace

void PathList::add(std::string_view path) { add(path, file_name_start(path)); }

void PathList::add(std::string_view path, size_t output_name_start) { add(path, output_name_start, false); }

void PathList::add(std::string_view path, size_t output_name_start, bool found_in_folder) {
    if (listed_.contains(std::string(path))) return;
    // The capacity changes only after all four arrays have grown: a failed resize may leave some
    // longer than others, but none shorter than the capacity, and a later add tries again. It goes
    // 16, 32, 64 and so on up to 2^30, the last doubling that fits.
    if (count_ == capacity_) {
        const bool can_double = capacity_ <= std::numeric_limits<int32_t>::max() / 2;
        const int32_t new_capacity = capacity_ == 0 ? 16 : (can_double ? capacity_ * 2 : capacity_);
        try {
            if (!can_double) throw std::bad_alloc();
            path_names_.resize(static_cast<size_t>(new_capacity));
            file_names_.resize(static_cast<size_t>(new_capacity));
            output_names_.resize(static_cast<size_t>(new_capacity));
            found_in_folder_.resize(static_cast<size_t>(new_capacity));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "ERROR: alloc for path_names pointer array failed at %d\n", new_capacity);
            return;
        }
        capacity_ = new_capacity;
    }
    try {
        // Entered in the set before the arrays, so a refused allocation here leaves the count as
        // it was.
        listed_.emplace(path);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ERROR: alloc for path_names pointer array failed at %d\n", capacity_);
        return;
    }
    path_names_[count_] = std::string(path);
    file_names_[count_] = file_name_start(path);
    // Clamped to the length so that the later substr cannot throw; a start past the end gives an
    // empty name.
    output_names_[count_] = std::min(output_name_start, path.size());
    found_in_folder_[count_] = found_in_folder;
    ++count_;
}

void PathList::mark_deleted(int32_t index) {
    if (index < 0 || index >= count_ || !path_names_[index]) return;
    // Once out of the set, the same path can be added again, as a new entry at the end.
    listed_.erase(*path_names_[index]);
    path_names_[index].reset();
    file_names_[index].reset();
    output_names_[index].reset();
    has_marks_ = true;
}

void PathList::compact() {
    if (!has_marks_) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (!path_names_[i]) continue;
        if (kept != i) {
            path_names_[kept] = std::move(path_names_[i]);
            file_names_[kept] = file_names_[i];
            output_names_[kept] = output_names_[i];
            found_in_folder_[kept] = found_in_folder_[i];
            // A moved-from optional still holds a value, so without the reset the old slot would
            // pass for a live entry.
            path_names_[i].reset();
            file_names_[i].reset();
            output_names_[i].reset();
        }
        ++kept;
    }
    count_ = kept;
    has_marks_ = false;
}

void PathList::clear() {
    for (int32_t i = 0; i < count_; ++i) {
        path_names_[i].reset();
        file_names_[i].reset();
        output_names_[i].reset();
    }
    listed_.clear();
    count_ = 0;
    refused_ = 0;
    has_marks_ = false;
}

// The view points into the stored string, so adding, compacting, deleting or clearing can leave it
// dangling.
std::optional<std::string_view> PathList::get_path(int32_t index) const {
    if (index < 0 || index >= count_ || !path_names_[index]) return std::nullopt;
    return std::string_view(*path_names_[index]);
}

std::optional<std::string_view> PathList::get_file_name(int32_t index) const {
    const auto path = get_path(index);
    if (!path) return std::nullopt;
    return path->substr(*file_names_[index]);
}

std::optional<std::string_view> PathList::get_output_name(int32_t index) const {
    const auto path = get_path(index);
    if (!path) return std::nullopt;
    return path->substr(*output_names_[index]);
}

bool PathList::found_in_folder(int32_t index) const {
    return index >= 0 && index < count_ && path_names_[index] && found_in_folder_[index] != 0;
}

bool PathList::is_marked(int32_t index) const {
    return index >= 0 && index < count_ && !path_names_[index];
}

std::optional<std::string_view> PathList::current_path() const {
    return get_path(walk_position_);
}

std::optional<std::string_view> PathList::current_file_name() const { return get_file_name(walk_position_); }

std::optional<std::string_view> PathList::current_output_name() const { return get_output_name(walk_position_); }

// Steps over marked entries and stops at the count, where the current getters return none.
void PathList::advance() {
    if (walk_position_ >= count_) return;
    ++walk_position_;
    while (walk_position_ < count_ && !path_names_[walk_position_]) ++walk_position_;
}

}  // namespace tavrine
