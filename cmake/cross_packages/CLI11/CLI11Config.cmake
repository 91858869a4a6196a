# CLI11 for the cross build: Debian's header-only package, headers alone.
include(${CMAKE_CURRENT_LIST_DIR}/../host_headers.cmake)
tavrine_host_headers(CLI11::CLI11 /usr/include/CLI)
