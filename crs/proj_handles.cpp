/*
 * Configures a PROJ context before handing it out, or returns null when creation fails.
 */
#include "crs/proj_handles.h"

namespace tavrine {

namespace {

void quiet_log(void*, int, const char*) {}

}  // namespace

ProjContext make_proj_context() {
    ProjContext context(proj_context_create());
    if (!context) return context;
    // PROJ's default logger would print to stderr.
    proj_log_func(context.get(), nullptr, quiet_log);
    proj_context_set_enable_network(context.get(), 0);
    return context;
}

}  // namespace tavrine
