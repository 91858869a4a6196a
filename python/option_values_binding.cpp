// The conversion options' values as the library lists them, so that the
// Python half offers, documents and checks exactly what the conversion takes.
#include "option_values_binding.h"

#include <pybind11/stl.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrine/app/option_help.h"
#include "tavrine/option_values.h"

namespace py = pybind11;

namespace {

// The values of `option` (the names ConvertOptions and convert() use, and
// "parse_symbol" for the letters of a parse string); none for another name.
std::optional<std::span<const tavrine::OptionValue>> values_of(std::string_view option) {
    if (option == "precision") return tavrine::precision_values();
    if (option == "force") return tavrine::form_values();
    if (option == "separator") return tavrine::separator_values();
    if (option == "line_end") return tavrine::line_end_values();
    if (option == "parse") return tavrine::parse_string_values();
    if (option == "parse_symbol") return tavrine::parse_symbol_values();
    return std::nullopt;
}

py::str text(std::string_view bytes) {
    return py::bytes(bytes.data(), bytes.size()).attr("decode")("utf-8", "replace");
}

// (name, label, description, help) for each value, in the library's order.
py::list option_values(const std::string& option) {
    const auto values = values_of(option);
    if (!values) throw py::value_error("no option named '" + option + "'");
    py::list list;
    for (const tavrine::OptionValue& v : *values)
        list.append(py::make_tuple(text(v.name), text(v.label), text(v.description), text(tavrine::option_help(option, v.name))));
    return list;
}

}  // namespace

unsigned thread_count(const py::int_& threads) {
    const py::int_ most(tavrine::kMostThreads);
    if (threads < py::int_(0) || threads > most) {
        throw py::value_error("--threads: " + tavrine::threads_refusal(py::str(static_cast<const py::handle&>(threads)).cast<std::string>()));
    }
    return threads.cast<unsigned>();
}

void bind_option_values(py::module_& module) {
    module.def("option_values", &option_values, py::arg("option"));
    module.def("option_value_refusal", &tavrine::option_value_refusal, py::arg("option"), py::arg("value"));
}
