# nlohmann_json for the cross build: Debian's header-only package, headers alone.
include(${CMAKE_CURRENT_LIST_DIR}/../host_headers.cmake)
tavrine_host_headers(nlohmann_json::nlohmann_json /usr/include/nlohmann)
