#include "textwrite/separators.h"

namespace tavrine {

namespace {

// Two names for '.' and two for '-': users say either.
constexpr Separator kSeparators[] = {
    {"comma", ',', "a comma ','"},       {"tab", '\t', "a tab"},
    {"dot", '.', "a full stop '.'"},     {"period", '.', "a full stop '.'"},
    {"colon", ':', "a colon ':'"},       {"semicolon", ';', "a semicolon ';'"},
    {"hyphen", '-', "a hyphen '-'"},     {"minus", '-', "a hyphen '-'"},
    {"space", ' ', "a space (default)"},
};

}  // namespace

std::span<const Separator> separators() { return kSeparators; }

const Separator* separator_named(std::string_view name) {
    for (const Separator& separator : kSeparators) {
        if (separator.name == name) return &separator;
    }
    return nullptr;
}

}  // namespace tavrine
