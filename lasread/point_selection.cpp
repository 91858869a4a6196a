/*
 * Turns the text of command line options into the tests of a PointSelection. The setter picks a
 * parser by option name; each parser splits the text, checks every piece strictly and returns
 * either nothing or the reason for the refusal. Results are built in locals and stored only once
 * the whole text has been accepted, which is what keeps a selection intact after a refusal.
 * Repeating an option replaces its earlier value, except for areas, which accumulate.
 */
#include "lasread/point_selection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tavrine {

// Fills the box as x min, y min, x max, y max. A tile 100,200,50 gives 100,200,150,250, and a
// circle 10,20,5 gives 5,15,15,25. The box of a tile includes its far edges although the tile
// doesn't hold them, so a point in the box still needs the exact test.
void SelectionArea::bounds(double (&box)[4]) const {
    switch (kind) {
        case Kind::rect:
            for (int i = 0; i < 4; ++i) box[i] = numbers[i];
            return;
        case Kind::tile:
            box[0] = numbers[0];
            box[1] = numbers[1];
            box[2] = numbers[0] + numbers[2];
            box[3] = numbers[1] + numbers[2];
            return;
        case Kind::circle:
            box[0] = numbers[0] - numbers[2];
            box[1] = numbers[1] - numbers[2];
            box[2] = numbers[0] + numbers[2];
            box[3] = numbers[1] + numbers[2];
            return;
    }
}

namespace {

constexpr std::string_view kOptions[] = {"class", "drop-class", "return", "drop-flag",
                                         "area",  "z-range",    "time-range", "every"};

// Piece by piece: GCC 12 takes a one-character literal in front of a string
// for an overlapping copy and warns.
// The words an option takes, in the order the help names them.
constexpr std::string_view kFlagNames[] = {"withheld", "synthetic", "key-point", "overlap"};
// Runs parallel to kFlagNames: the position of a name there picks the bit here, so both arrays
// must keep the same order and length.
constexpr uint8_t kFlags[] = {PointSelection::withheld, PointSelection::synthetic, PointSelection::key_point,
                              PointSelection::overlap};
constexpr std::string_view kReturnWords[] = {"first", "last", "single"};
constexpr std::string_view kAreaKinds[] = {"rect:", "tile:", "circle:"};

std::string quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

// Returns at least one part, and keeps empty ones: "1,,3" gives "1", "" and "3", and empty text
// gives one empty part. The number and flag parsers then refuse the empty piece, so stray commas
// aren't skipped. The parts are views into the caller's text and live no longer than it does.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Empty text counts as no number, which is how "-5" and "3-" fail as ranges.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only: no sign, no space, no base prefix. None past `most`.
std::optional<uint64_t> whole_number(std::string_view text, uint64_t most) {
    if (!all_digits(text)) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits that overflow 64 bits are reported through the error code, so the limit is compared
    // only with a value that was really parsed.
    if (error != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
    return value;
}

// A decimal word: a sign, digits with a fraction, an exponent. The grammar
// is checked here because the library's parser also takes "inf", "nan" and
// hexadecimal digits, which are no coordinates.
std::optional<double> decimal_number(std::string_view text) {
    size_t at = 0;
    // Moves past a run of digits and returns its length, which may be 0.
    auto digits = [&] {
        const size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" don't.
    if (mantissa == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (digits() == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    // from_chars takes no '+'.
    std::string_view unsigned_text = text;
    // Text can't be empty here, because at least one mantissa digit was found, so front() is
    // valid.
    if (unsigned_text.front() == '+') unsigned_text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
    // Well-formed text can still lie outside the range of a double, such as "1e999", and is
    // refused here.
    if (error != std::errc() || end != unsigned_text.data() + unsigned_text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "1,3-5,9" with every number at most `most`.
std::optional<std::string> number_list(std::string_view text, unsigned most, const char* what,
                                       std::bitset<256>& set) {
    if (text.empty()) return std::string("the list is empty");
    // Collected apart from the caller's set, so an error in a later item leaves that set as it
    // was.
    std::bitset<256> numbers;
    for (std::string_view item : split(text, ',')) {
        const size_t dash = item.find('-');
        const std::string_view first_text = item.substr(0, dash);
        // A lone number is a range of one: "7" has 7 as both ends. Only the first dash splits, so
        // "3-5-7" leaves "5-7" as its end, which fails the digit check.
        const std::string_view last_text = dash == std::string_view::npos ? first_text : item.substr(dash + 1);
        const std::optional<uint64_t> first = whole_number(first_text, most);
        const std::optional<uint64_t> last = whole_number(last_text, most);
        // Both failures arrive as empty optionals, so the shape is checked first to choose the
        // message. With a limit of 255, "x" is not a number, while "300" is one but lies out of
        // range.
        if (!all_digits(first_text) || !all_digits(last_text)) {
            return quoted(item) + " is not a number or a range of numbers";
        }
        if (!first || !last) {
            return quoted(item) + " is not a " + what + " (0 to " + std::to_string(most) + ")";
        }
        if (*first > *last) return quoted(item) + " is a range whose start is above its end";
        // The limit has already been enforced, and the callers pass at most 255, so set() stays
        // within the 256 bits. Overlapping or repeated items just set a bit again.
        for (uint64_t n = *first; n <= *last; ++n) numbers.set(static_cast<size_t>(n));
    }
    set = numbers;
    return std::nullopt;
}

// Exactly `count` decimal numbers, comma-separated.
std::optional<std::string> numbers_of(std::string_view text, size_t count, double* out) {
    const std::vector<std::string_view> parts = split(text, ',');
    // The count is settled before anything is written, so `out` needs room for just `count`
    // values. A bad later number leaves the earlier ones written, which is why callers pass local
    // storage.
    if (parts.size() != count) {
        return quoted(text) + " is not " + std::to_string(count) + " numbers separated by commas";
    }
    for (size_t i = 0; i < count; ++i) {
        const std::optional<double> value = decimal_number(parts[i]);
        if (!value) return quoted(parts[i]) + " is not a decimal number";
        out[i] = *value;
    }
    return std::nullopt;
}

std::optional<std::string> value_range(std::string_view text, std::optional<ValueRange>& range) {
    double numbers[2];
    if (auto refusal = numbers_of(text, 2, numbers)) return refusal;
    // Equal ends are accepted and select exactly that one value.
    if (numbers[0] > numbers[1]) return quoted(text) + " has its minimum above its maximum";
    range = ValueRange{numbers[0], numbers[1]};
    return std::nullopt;
}

std::optional<std::string> area(std::string_view text, std::vector<SelectionArea>& areas) {
    const size_t colon = text.find(':');
    const std::string_view kind = text.substr(0, colon);
    // Without a colon the whole text is the kind and the numbers are empty, so a bare "rect" is
    // refused for its missing numbers rather than as an unknown kind.
    const std::string_view numbers = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    SelectionArea made;
    if (kind == "rect") {
        made.kind = SelectionArea::Kind::rect;
        if (auto refusal = numbers_of(numbers, 4, made.numbers)) return refusal;
        // Equal minimum and maximum pass: the edges are included, so such a rectangle still holds
        // a line or a point.
        if (made.numbers[0] > made.numbers[2] || made.numbers[1] > made.numbers[3]) {
            return quoted(text) + " has a minimum above its maximum";
        }
    } else if (kind == "tile") {
        made.kind = SelectionArea::Kind::tile;
        if (auto refusal = numbers_of(numbers, 3, made.numbers)) return refusal;
        // A tile leaves out its far edges, so size 0 would hold nothing; a circle of radius 0
        // still holds its centre.
        if (!(made.numbers[2] > 0.0)) return quoted(text) + " has a size that is not above 0";
    } else if (kind == "circle") {
        made.kind = SelectionArea::Kind::circle;
        if (auto refusal = numbers_of(numbers, 3, made.numbers)) return refusal;
        if (made.numbers[2] < 0.0) return quoted(text) + " has a negative radius";
    } else {
        return quoted(text) + " is not rect:XMIN,YMIN,XMAX,YMAX, tile:XMIN,YMIN,SIZE or circle:X,Y,R";
    }
    areas.push_back(made);
    return std::nullopt;
}

std::optional<std::string> returns(std::string_view text, PointSelection& selection) {
    using Returns = PointSelection::Returns;
    if (text == "first") {
        selection.returns = Returns::first;
    } else if (text == "last") {
        selection.returns = Returns::last;
    } else if (text == "single") {
        selection.returns = Returns::single;
    } else {
        std::bitset<256> numbers;
        if (auto refusal = number_list(text, 15, "return number", numbers)) {
            // The three words are suggested only for text that was given but not understood.
            return text.empty() ? refusal : std::optional<std::string>(*refusal + "; or first, last, single");
        }
        selection.returns = Returns::listed;
        selection.return_numbers.reset();
        // The list was limited to 15, so copying the low 16 bits loses no number.
        for (size_t n = 0; n < selection.return_numbers.size(); ++n) selection.return_numbers[n] = numbers[n];
    }
    return std::nullopt;
}

std::optional<std::string> drop_flags(std::string_view text, uint8_t& flags) {
    if (text.empty()) return std::string("the list is empty");
    uint8_t named = 0;
    for (std::string_view name : split(text, ',')) {
        const auto* found = std::find(std::begin(kFlagNames), std::end(kFlagNames), name);
        if (found == std::end(kFlagNames)) {
            return quoted(name) + " is not a flag (withheld, synthetic, key-point, overlap)";
        }
        // The flags of a list add up: "withheld,overlap" gives 4 | 8 = 12.
        named |= kFlags[found - std::begin(kFlagNames)];
    }
    flags = named;
    return std::nullopt;
}

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const std::string_view> selection_options() { return kOptions; }

std::span<const std::string_view> selection_option_words(std::string_view option) {
    if (option == "drop-flag") return kFlagNames;
    if (option == "return") return kReturnWords;
    if (option == "area") return kAreaKinds;
    return {};
}

bool is_selection_option(std::string_view option) {
    return std::find(std::begin(kOptions), std::end(kOptions), option) != std::end(kOptions);
}

std::optional<std::string> set_selection_option(PointSelection& selection, std::string_view option,
                                                std::string_view text) {
    if (option == "class" || option == "drop-class") {
        std::bitset<256> classes;
        if (auto refusal = number_list(text, 255, "class", classes)) return refusal;
        (option == "class" ? selection.classes : selection.drop_classes) = classes;
    } else if (option == "return") {
        // Return tests span two fields, the mode and the listed numbers, so they are changed on a
        // copy and taken over together.
        PointSelection changed = selection;
        if (auto refusal = returns(text, changed)) return refusal;
        selection = std::move(changed);
    } else if (option == "drop-flag") {
        return drop_flags(text, selection.drop_flags);
    } else if (option == "area") {
        return area(text, selection.areas);
    } else if (option == "z-range") {
        return value_range(text, selection.z_range);
    } else if (option == "time-range") {
        return value_range(text, selection.time_range);
    } else if (option == "every") {
        // The upper limit keeps the cast to int64_t below from overflowing. Zero passes
        // whole_number and is refused separately, since the count is later used as a divisor.
        const std::optional<uint64_t> every = whole_number(text, uint64_t{INT64_MAX});
        if (!every || *every < 1) return quoted(text) + " is not a whole number of 1 or more";
        selection.every = static_cast<int64_t>(*every);
    } else {
        return quoted(option) + " is not a selection option";
    }
    return std::nullopt;
}

}  // namespace tavrine
