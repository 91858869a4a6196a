#pragma once

#include "convert/path_list.h"
#include "tavrine/input_list.h"

namespace tavrine {

// The engine's list behind a public one: what a conversion walks.
struct InputListAccess {
    static const PathList& paths(const InputList& list);
    static PathList& paths(InputList& list);
};

}  // namespace tavrine
