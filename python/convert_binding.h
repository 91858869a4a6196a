#pragma once

#include <pybind11/pybind11.h>

// Adds _convert, the library's conversion, to the compiled half of the module.
void bind_convert(pybind11::module_& module);
