/*
 * Serves line ends from one constant table, whole or by exact, case-sensitive name.
 */
#include "textwrite/line_ends.h"

namespace tavrine {

namespace {

constexpr LineEnd kLineEnds[] = {
    {"crlf", "\r\n", "CR LF (default)"},
    {"lf", "\n", "LF alone, as Unix tools expect"},
};

}  // namespace

std::span<const LineEnd> line_ends() { return kLineEnds; }

const LineEnd* line_end_named(std::string_view name) {
    for (const LineEnd& line_end : kLineEnds) {
        // Points into the static table, so it stays valid and is never freed.
        if (line_end.name == name) return &line_end;
    }
    return nullptr;
}

}  // namespace tavrine
