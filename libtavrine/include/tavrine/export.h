#pragma once

// Marks what libtavrine exports. On Windows the DLL exports what is marked
// (dllexport while it is built) and its users import it (dllimport). On
// other systems the library is built with hidden visibility, so only the
// classes and functions marked here are part of its interface.
#if defined(_WIN32)
#if defined(TAVRINE_BUILDING_LIBRARY)
#define TAVRINE_API __declspec(dllexport)
#else
#define TAVRINE_API __declspec(dllimport)
#endif
#elif defined(TAVRINE_BUILDING_LIBRARY)
#define TAVRINE_API __attribute__((visibility("default")))
#else
#define TAVRINE_API
#endif
