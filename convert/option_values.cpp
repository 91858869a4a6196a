/*
 * Holds the fixed tables of accepted option texts, each built on the first call of its function
 * and shared by reference afterwards.
 */
#include "convert/option_values.h"

namespace tavrine {

const std::map<std::string, double>& precision_values() {
    static const std::map<std::string, double> values = {
        {"cm", 0.01},        {"mm", 0.001},          {"0.1mm", 0.0001},
        {"0.01mm", 0.00001}, {"0.001mm", 0.000001}, {"original", 0.0},
    };
    return values;
}

const std::vector<std::string>& separator_names() {
    static const std::vector<std::string> names = {"comma", "tab",    "dot",   "period", "colon",
                                                   "semicolon", "hyphen", "minus", "space"};
    return names;
}

const std::vector<std::string>& forced_format_names() {
    // choose_output() sends every forced format but "pts" down its plain text branch, so a name
    // added here would go there too.
    static const std::vector<std::string> names = {"pts", "txt"};
    return names;
}

}  // namespace tavrine
