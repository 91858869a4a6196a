#pragma once

#include <pybind11/pybind11.h>

// Adds the library's vocabulary of the conversion options to the compiled
// half of the module: option_values(option) and option_value_refusal(option, value).
void bind_option_values(pybind11::module_& module);

// A thread count given from Python (0: the default), as the library takes
// it; any other int outside 0 to 4096, negative or past any C type, raises
// ValueError in the command line's words ("--threads: Value -1 not in range
// 1 to 4096"), not the TypeError a C parameter's conversion would.
unsigned thread_count(const pybind11::int_& threads);
