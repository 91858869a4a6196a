/*
 * Implements the public input list as a wrapper around the engine's PathList, and the finder that
 * fills it from files, folders and lists of names. InputListAccess opens the wrapper to the rest
 * of the library. The finder lets its expansion collect entries and after each call transfers just
 * the new ones, so the list is up to date whenever an add returns.
 */
#include "tavrine/input_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "convert/input_expansion.h"
#include "convert/path_list.h"
#include "input_list_access.h"

namespace tavrine {

struct InputList::State {
    PathList paths;
};

const PathList& InputListAccess::paths(const InputList& list) { return list.state_->paths; }
PathList& InputListAccess::paths(InputList& list) { return list.state_->paths; }

InputList::InputList() : state_(std::make_unique<State>()) {}
// Copies the whole state, so the two lists share nothing and can change independently.
InputList::InputList(const InputList& other) : state_(std::make_unique<State>(*other.state_)) {}
InputList& InputList::operator=(const InputList& other) {
    if (this != &other) *state_ = *other.state_;
    return *this;
}
// A list moved from is empty, not unusable.
InputList::InputList(InputList&& other) noexcept : state_(std::exchange(other.state_, std::make_unique<State>())) {}
// The swap hands the old state to the other list, where it is cleared; both lists keep a state to
// point at, which every method here relies on.
InputList& InputList::operator=(InputList&& other) noexcept {
    std::swap(state_, other.state_);
    other.clear();
    return *this;
}
InputList::~InputList() = default;

void InputList::add(std::string_view path) { state_->paths.add(path); }

void InputList::remove(std::span<const size_t> positions) {
    // Marked from the last to the first, so that each position still names
    // its entry until the list closes up.
    std::vector<size_t> sorted(positions.begin(), positions.end());
    std::sort(sorted.begin(), sorted.end());
    PathList& paths = state_->paths;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        // Positions past the end are ignored, and this test comes before the cast to 32 bits,
        // which could otherwise turn a large position into a valid one.
        if (*it < size()) paths.mark_deleted(static_cast<int32_t>(*it));
    }
    paths.compact();
}

void InputList::clear() { state_->paths.clear(); }

size_t InputList::size() const { return static_cast<size_t>(state_->paths.count()); }

// A position for which the engine has no path gives an empty view instead of an error.
std::string_view InputList::path(size_t position) const {
    return state_->paths.get_path(static_cast<int32_t>(position)).value_or(std::string_view());
}

std::string_view InputList::file_name(size_t position) const {
    return state_->paths.get_file_name(static_cast<int32_t>(position)).value_or(std::string_view());
}

bool InputList::found_in_folder(size_t position) const {
    return state_->paths.found_in_folder(static_cast<int32_t>(position));
}

// Holds the caller's list by reference, so that list must outlive the finder.
struct InputFinder::State {
    State(InputList& into, bool recursive) : list(into), expansion(recursive) {}

    // Moves what the expansion found since the last call into the list.
    void take_found() {
        // The expansion keeps all it ever found, so taken marks where the new part begins: after a
        // first call with 3 files and a second that brings the total to 5, only indexes 3 and 4
        // are added.
        const std::vector<InputFile>& found = expansion.files();
        for (; taken < found.size(); ++taken) {
            const InputFile& file = found[taken];
            InputListAccess::paths(list).add(file.path, file.output_name_start, file.found_in_folder);
        }
        // The expansion's count is a running total; passing on only the difference keeps earlier
        // refusals from being counted twice.
        InputListAccess::paths(list).add_refused(static_cast<int32_t>(expansion.refused() - refused_taken));
        refused_taken = expansion.refused();
    }

    InputList& list;
    InputExpansion expansion;
    size_t taken = 0;  // files of the expansion already in the list
    size_t refused_taken = 0;  // refused inputs of the expansion already counted in it
};

InputFinder::InputFinder(InputList& list, bool recursive) : state_(std::make_unique<State>(list, recursive)) {}
InputFinder::~InputFinder() = default;

// Whatever was found is taken over even when the result is false, so a partly failed input still
// contributes its files.
bool InputFinder::add(std::string_view path) {
    const bool read = state_->expansion.add(path);
    state_->take_found();
    return read;
}

// The same transfer as in add, also when the list could not be read whole.
bool InputFinder::add_list(std::FILE* list, std::string_view shown, bool nul_separated) {
    const bool whole =
        state_->expansion.add_list(list, shown, nul_separated ? ListSeparator::nul : ListSeparator::line);
    state_->take_found();
    return whole;
}

}  // namespace tavrine
