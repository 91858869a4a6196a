# Cross build for 64-bit Windows with Debian's mingw-w64 compilers:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# (scripts/build-windows.sh does this). Programs and tests run under Wine
# through scripts/wine/run.sh, which CMake and CTest put before each of them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRINE_MINGW_TRIPLE x86_64-w64-mingw32)
# The -posix compilers: their C++ library implements std::thread, std::jthread
# and std::mutex over winpthreads; the -win32 ones have none of them.
set(CMAKE_C_COMPILER ${TAVRINE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRINE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRINE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRINE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times and winpthreads are linked in, so a program or our
# DLL needs no other DLL beside it (libgcc_s_seh-1, libstdc++-6,
# libwinpthread-1 would otherwise have to ship with it).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine/run.sh)

# The header-only libraries the command line uses come from the host's
# Debian packages, each seen through a folder of its headers alone
# (cmake/cross_packages/): the cross tree has none, and they hold nothing to
# build for Windows.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross_packages/CLI11 CACHE PATH "CLI11's headers from the host")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross_packages/nlohmann_json CACHE PATH
  "nlohmann_json's headers from the host")
