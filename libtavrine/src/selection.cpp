/*
 * Keeps a selection's tests behind an owning pointer, filled option by option through `set` and
 * read by Reader through `tests`. Copies get tests of their own; a move takes the pointer and
 * leaves the source with none, which `set`, `tests` and `empty` accept.
 */
#include "tavrine/selection.h"

#include <stdexcept>
#include <string>

#include "selection_tests.h"

namespace tavrine {

Selection::Selection() : tests_(std::make_unique<Tests>()) {}
Selection::Selection(const Selection& other) : tests_(std::make_unique<Tests>(*other.tests_)) {}
Selection::Selection(Selection&&) noexcept = default;
Selection& Selection::operator=(const Selection& other) {
    // The copy is complete before the old tests are released, so a copy that throws leaves this
    // selection unchanged.
    if (this != &other) tests_ = std::make_unique<Tests>(*other.tests_);
    return *this;
}
Selection& Selection::operator=(Selection&&) noexcept = default;
Selection::~Selection() = default;

std::span<const std::string_view> Selection::options() { return selection_options(); }

std::span<const std::string_view> Selection::words(std::string_view option) { return selection_option_words(option); }

Selection& Selection::set(std::string_view option, std::string_view text) {
    // A moved-from selection takes tests afresh.
    if (!tests_) tests_ = std::make_unique<Tests>();
    if (const std::optional<std::string> refusal = set_selection_option(*tests_, option, text)) {
        throw std::invalid_argument("--" + std::string(option) + ": " + *refusal);
    }
    return *this;
}

const Selection::Tests& Selection::tests() const {
    // Shared by all selections without tests, and static so that the returned reference stays
    // valid.
    static const Tests kNone;
    return tests_ ? *tests_ : kNone;
}

bool Selection::empty() const { return !tests_ || tests_->empty(); }

}  // namespace tavrine
