/*
 * Completes Selection's nested Tests type as a PointSelection with nothing added.
 */
#pragma once

#include "lasread/point_selection.h"
#include "tavrine/selection.h"

namespace tavrine {

struct Selection::Tests : PointSelection {};

}  // namespace tavrine
