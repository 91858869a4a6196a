#pragma once

#include <string>
#include <vector>

#include "tavrine/input_list.h"

namespace tavrine {

// What each line of a dialog's list shows for the list's entries: the file
// name, and for names that more than one entry has, the end of each one's
// folder as far as it tells them apart, after a dash: "a.las — survey/north"
// beside "a.las — survey/south". The texts are the list's bytes with control
// characters escaped, as printable_text gives them.
std::vector<std::string> list_line_names(const InputList& list);

}  // namespace tavrine
