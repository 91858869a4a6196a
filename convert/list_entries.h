#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace tavrine {

// How the entries of a list of paths end: each at a line end (a CR before
// it is dropped, lists written on another system end their lines in CR LF),
// or each at a NUL byte, as `find -print0` writes them, so that a name may
// hold a line break. Lines come in UTF-8 or UTF-16, as ListDecoder tells
// them apart; NUL-ended names are bytes as they are.
enum class ListSeparator { line, nul };

// The longest entry taken as a path. No system names a file with more bytes
// (a path of 32,767 UTF-16 units is at most 98,301 bytes of UTF-8); a longer
// entry is refused without being held in memory.
inline constexpr size_t kLongestListEntry = size_t{128} << 10;

// Hands each non-empty entry of `list`, in order, to `add`, which answers
// whether it could take it. Said on standard error, naming the list as
// `shown`: an entry that holds a NUL byte (with lines as separators; no path
// holds one, and one cut at it would name another file), an entry longer
// than kLongestListEntry, and a read error, after which the rest of the list
// is lost. False when any of these happened or `add` answered false: the
// list was not taken whole. `refused`, when set, hears of each entry
// refused as no path (the NUL byte, the length), which the run counts as a
// file that failed.
bool read_list_entries(std::FILE* list, std::string_view shown, ListSeparator separator,
                       const std::function<bool(std::string_view)>& add,
                       const std::function<void()>& refused = {});

}  // namespace tavrine
