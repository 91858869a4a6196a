#pragma once

#include <string>
#include <vector>

#include "tavrine/input_list.h"

namespace tavrine::win32 {

// What each line of the list shows for the list's entries, as the Qt
// dialog's lines do: the file name, and for a name that more than one entry
// has, the end of each one's folder as far as it tells them apart, after a
// dash: "a.las — north" beside "a.las — south". UTF-8, control characters
// escaped as printable_text escapes them.
std::vector<std::string> list_line_names(const InputList& list);

}  // namespace tavrine::win32
