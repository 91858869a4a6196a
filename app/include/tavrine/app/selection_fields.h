#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrine/selection.h"

namespace tavrine {

// What the dialogs' selection controls hold, as the user left them: the
// text of the classes to keep, the chosen returns and the text of "every
// Nth point". An empty text (or blanks alone) sets no test.
struct SelectionFields {
    std::string classes;
    std::string_view returns;  // a value of returns_choices()
    std::string every;
};

// The choices of the returns control, in the order it shows them: its label
// and the command line's text for it, empty for every return.
struct ReturnsChoice {
    std::string_view label;
    std::string_view value;
};
std::span<const ReturnsChoice> returns_choices();

// Sets `selection` from the fields, as the command line would from the same
// texts. On a value the library refuses, returns its refusal, word for word,
// and leaves `selection` as it was, so that a run is not started on it.
std::optional<std::string> read_selection(const SelectionFields& fields, Selection& selection);

}  // namespace tavrine
