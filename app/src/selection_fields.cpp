#include "tavrine/app/selection_fields.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace tavrine {

namespace {

constexpr std::array<ReturnsChoice, 4> kReturnsChoices{{
    {"all", ""},
    {"first", "first"},
    {"last", "last"},
    {"single", "single"},
}};

// A field the user cleared with the space bar, or padded while typing, means
// what it shows; the words within are the library's to judge.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::span<const ReturnsChoice> returns_choices() { return kReturnsChoices; }

std::optional<std::string> read_selection(const SelectionFields& fields, Selection& selection) {
    const std::array<std::pair<std::string_view, std::string_view>, 3> tests{{
        {"class", trimmed(fields.classes)},
        {"return", trimmed(fields.returns)},
        {"every", trimmed(fields.every)},
    }};
    // Built aside: a refusal of the last field leaves none of the others set.
    Selection built;
    try {
        for (const auto& [option, text] : tests) {
            if (!text.empty()) built.set(option, text);
        }
    } catch (const std::invalid_argument& refusal) {
        return std::string(refusal.what());
    }
    selection = std::move(built);
    return std::nullopt;
}

}  // namespace tavrine
