/*
 * Lists the values an option accepts and words the refusal of one it does not. The listings are
 * built on first use from the tables of the layers that define the values, and are handed out as
 * spans. The refusals ask those same layers directly, so what is listed and what is accepted come
 * from one source.
 */
#include "tavrine/option_values.h"
#include "crs/coordinate_system.h"

#include <algorithm>
#include <vector>

#include "convert/precisions.h"
#include "las/printable.h"
#include "lasread/point_selection.h"
#include "textwrite/line_ends.h"
#include "textwrite/output_forms.h"
#include "textwrite/parse_string.h"
#include "textwrite/separators.h"

namespace tavrine {

namespace {

// Each table is made once from the layer that defines the values, and never
// changes afterwards.

std::vector<OptionValue> precision_table() {
    std::vector<OptionValue> values;
    for (const Precision& p : precisions()) values.push_back({p.name, p.label, p.description});
    return values;
}

std::vector<OptionValue> form_table() {
    std::vector<OptionValue> values;
    for (const OutputForm& form : output_forms()) {
        // A form that cannot be forced is left out here, and option_value_refusal() turns it down
        // by the same test.
        if (form.forcible) values.push_back({form.name, form.label, form.description});
    }
    return values;
}

std::vector<OptionValue> separator_table() {
    std::vector<OptionValue> values;
    // The name serves as the label too, as it does for line ends and parse strings.
    for (const Separator& separator : separators()) values.push_back({separator.name, separator.name, separator.description});
    return values;
}

std::vector<OptionValue> line_end_table() {
    std::vector<OptionValue> values;
    for (const LineEnd& line_end : line_ends()) values.push_back({line_end.name, line_end.name, line_end.description});
    return values;
}

// Why a single character that no name of the table gives cannot separate.
std::string separator_character_refusal(char c) {
    std::string text = "'";
    text += c;
    // The quote is itself printable, so it must be tested before the range below, or it would be
    // refused as a character of numbers.
    if (c == '"') return text + "' cannot separate columns: it quotes the fields of CSV";
    // Bytes from 0x80 up are caught whether char is signed (negative, so below the space) or
    // unsigned (above '~'). Such a character goes through printable() instead of into the message
    // raw.
    if (c < ' ' || c > '~') return printable(std::string_view(&c, 1)) + " cannot separate columns: it is not a printable character";
    return text + "' cannot separate columns: a number can hold it";
}

std::vector<OptionValue> parse_string_table() {
    std::vector<OptionValue> values;
    for (const ParseStringPreset& preset : parse_string_presets()) {
        values.push_back({preset.name, preset.name, {}});
    }
    return values;
}

std::vector<OptionValue> parse_symbol_table() {
    // The letters as views of one constant string: a view needs storage
    // that outlives it.
    static constexpr std::string_view kLetters = "xyztRGBsianrcupedMwWXYZ";
    std::vector<OptionValue> values;
    for (const ParseSymbol& symbol : parse_symbols()) {
        // 'R' is found at 4, so its view is the one character at that place. A symbol missing from
        // kLetters gets an empty name and label but keeps its description: a new symbol must be
        // added to the string as well.
        const size_t at = kLetters.find(symbol.symbol);
        const std::string_view letter = at == std::string_view::npos ? std::string_view() : kLetters.substr(at, 1);
        values.push_back({letter, letter, symbol.description});
    }
    return values;
}

// The value "q" against "a" and "b" gives "q not in {a,b}". The order is the caller's.
std::string refusal(std::string_view value, const std::vector<std::string_view>& allowed) {
    std::string text(value);
    text += " not in {";
    for (size_t i = 0; i < allowed.size(); ++i) {
        if (i > 0) text += ',';
        text += allowed[i];
    }
    return text + '}';
}

}  // namespace

std::span<const OptionValue> precision_values() {
    // Built by the first call, which the language makes safe when several threads arrive together.
    // The vector is not changed later, so the spans handed out stay valid. The functions below
    // work alike.
    static const std::vector<OptionValue> values = precision_table();
    return values;
}

std::span<const OptionValue> form_values() {
    static const std::vector<OptionValue> values = form_table();
    return values;
}

std::span<const OptionValue> separator_values() {
    static const std::vector<OptionValue> values = separator_table();
    return values;
}

std::span<const OptionValue> line_end_values() {
    static const std::vector<OptionValue> values = line_end_table();
    return values;
}

std::span<const OptionValue> parse_string_values() {
    static const std::vector<OptionValue> values = parse_string_table();
    return values;
}

std::span<const OptionValue> parse_symbol_values() {
    static const std::vector<OptionValue> values = parse_symbol_table();
    return values;
}

// Gives the reason a value is refused, or nullopt when it is accepted. An option with no branch
// here also gives nullopt, so that answer does not prove the option exists. The branches that fall
// through to the end have filled `allowed` for the common wording; the others return their own.
std::optional<std::string> option_value_refusal(std::string_view option, std::string_view value) {
    std::vector<std::string_view> allowed;
    if (option == "precision") {
        if (precision_named(value) != nullptr) return std::nullopt;
        for (const Precision& precision : precisions()) allowed.push_back(precision.name);
        // The refusal has always listed them in byte order.
        std::sort(allowed.begin(), allowed.end());
    } else if (option == "force") {
        const OutputForm* form = output_form_named(value);
        if (form != nullptr && form->forcible) return std::nullopt;
        for (const OutputForm& each : output_forms()) {
            if (each.forcible) allowed.push_back(each.name);
        }
    } else if (option == "separator") {
        if (separator_character(value)) return std::nullopt;
        // Reached only once separator_character() has turned the value down, so a lone character
        // gets its own reason, and longer or empty values get the list of names.
        if (value.size() == 1) return separator_character_refusal(value.front());
        for (const Separator& separator : separators()) allowed.push_back(separator.name);
    } else if (option == "line-end") {
        if (line_end_named(value) != nullptr) return std::nullopt;
        for (const LineEnd& line_end : line_ends()) allowed.push_back(line_end.name);
    } else if (is_selection_option(option)) {
        // The setter both checks and stores. It works on a selection that is then dropped, so
        // checking a value changes nothing for the caller.
        PointSelection scratch;
        return set_selection_option(scratch, option, value);
    } else if (option == "to-crs" || option == "from-crs") {
        std::string why;
        if (coordinate_system_from_text(value, why)) return std::nullopt;
        // Without coordinate systems the value is not what is at fault, so the reason is given
        // alone, without quoting the value.
        if (!coordinate_systems_available()) return why;
        std::string text = "'";
        text.append(value).append("' ").append(why);
        return text;
    } else {
        return std::nullopt;
    }
    return refusal(value, allowed);
}

// Only words the refusal: the caller has already found the value out of range. "0" gives "Value 0
// not in range 1 to " and the limit.
std::string threads_refusal(std::string_view given) {
    return "Value " + std::string(given) + " not in range 1 to " + std::to_string(kMostThreads);
}

}  // namespace tavrine
