#pragma once

#include <memory>
#include <string_view>

#include <proj.h>

#include "crs/coordinate_system.h"

namespace tavrine {

// Owners of the coordinate library's objects. A context is one thread's:
// every object made in it is used on that thread only.
struct ProjContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ProjObjectDeleter {
    void operator()(PJ* object) const { proj_destroy(object); }
};
using ProjContext = std::unique_ptr<PJ_CONTEXT, ProjContextDeleter>;
using ProjObject = std::unique_ptr<PJ, ProjObjectDeleter>;

// A context that never reaches the network and keeps its log to itself:
// what goes wrong is reported through the calls' results.
ProjContext make_proj_context();

// A system as a user or a WKT record writes it; null when it names none.
ProjObject crs_from_text(PJ_CONTEXT* context, std::string_view text);

// The system's name, WKT2 and EPSG code (the first the library identifies
// with a confidence of 70 or more); not understood when it has no WKT.
CoordinateSystem describe_crs(PJ_CONTEXT* context, const PJ* crs, CrsSource source);

}  // namespace tavrine
