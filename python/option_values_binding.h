#pragma once

#include <pybind11/pybind11.h>

// Adds the library's vocabulary of the conversion options to the compiled
// half of the module: option_values(option) and option_value_refusal(option, value).
void bind_option_values(pybind11::module_& module);
