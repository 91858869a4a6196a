#pragma once

#include <span>
#include <string_view>

namespace tavrine {

// The values the conversion options take, each defined once: the precisions
// here, the forms, separators and parse strings in the text-writing layer.
// The faces read them through the public library, for their help texts,
// controls and checks; what a dialog says of each is the faces' own.

// A grid x, y and z are re-quantized to, by the name the options give it.
struct Precision {
    std::string_view name;   // "0.1mm"
    std::string_view label;  // as a dialog shows it: "0.1 mm"
    double scale;            // the new scale factor; 0 keeps the file's own
    std::string_view description;  // a few words for a help text
};

// cm to 0.001mm, then "original".
std::span<const Precision> precisions();
const Precision* precision_named(std::string_view name);

}  // namespace tavrine
