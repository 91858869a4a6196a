#pragma once

// Marks what libtavrine exports: the library is built with hidden visibility,
// so only the classes and functions marked here are part of its interface.
#if defined(TAVRINE_BUILDING_LIBRARY)
#define TAVRINE_API __attribute__((visibility("default")))
#else
#define TAVRINE_API
#endif
