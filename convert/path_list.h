#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavrine {

// The input files of a run, in the order they were added, each with the
// position where its file name begins.
class PathList {
public:
    void add(std::string_view path);             // no effect when already listed (case-sensitive)
    // The same, and where the part of the path that an output folder keeps
    // begins (by default where the file name begins).
    void add(std::string_view path, size_t output_name_start);
    // The same, for a file found by walking a folder: it must be a regular
    // file (see InputFile::found_in_folder).
    void add(std::string_view path, size_t output_name_start, bool found_in_folder);
    void mark_deleted(int32_t index);
    void compact();
    void clear();
    int32_t count() const { return count_; }
    // Inputs named that gave no path to list (a folder that could not be
    // read, a list's entry that names no path): the run counts each as a
    // file that failed.
    void add_refused(int32_t inputs) { refused_ += inputs; }
    int32_t refused() const { return refused_; }
    int32_t capacity() const { return capacity_; }
    std::optional<std::string_view> get_path(int32_t index) const;
    // The part of entry `index`'s path where its file name begins.
    std::optional<std::string_view> get_file_name(int32_t index) const;
    // The part of entry `index`'s path that an output folder keeps.
    std::optional<std::string_view> get_output_name(int32_t index) const;
    bool is_marked(int32_t index) const;
    // What opening the entry's file must insist on.
    bool found_in_folder(int32_t index) const;

    void reset_walk() { walk_position_ = 0; }
    std::optional<std::string_view> current_path() const;
    std::optional<std::string_view> current_file_name() const;
    std::optional<std::string_view> current_output_name() const;
    bool current_found_in_folder() const { return found_in_folder(walk_position_); }
    void advance();

private:
    std::vector<std::optional<std::string>> path_names_;
    std::vector<std::optional<size_t>> file_names_;  // start of the file name in each path
    std::vector<std::optional<size_t>> output_names_;  // start of the part kept below an output folder
    std::vector<char> found_in_folder_;
    // The paths listed and not marked deleted: a batch of a hundred thousand
    // tiles would take minutes to check one by one against all before it.
    std::unordered_set<std::string> listed_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    bool has_marks_ = false;
    int32_t walk_position_ = 0;
    int32_t refused_ = 0;
};

}  // namespace tavrine
