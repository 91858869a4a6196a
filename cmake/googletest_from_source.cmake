# GoogleTest and GoogleMock built from the sources of Debian's libgtest-dev
# and libgmock-dev (/usr/src/googletest), for a build whose target cannot use
# the host's compiled libraries. The sources define the same GTest::gtest,
# GTest::gtest_main and GTest::gmock targets that find_package(GTest) gives.
set(TAVRINE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${TAVRINE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${TAVRINE_GOOGLETEST_SOURCE}: install libgtest-dev and libgmock-dev")
endif()

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAVRINE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The framework is not ours to keep free of warnings: our -Wall -Wextra
# (and -Werror in CI) stay with our own files.
foreach(target IN ITEMS gtest gtest_main gmock gmock_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -w)
endforeach()
