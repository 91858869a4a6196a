# An installed program or module finds the library from its own place
# ($ORIGIN), so that an install under any prefix (cmake --install build
# --prefix DIR), or one moved whole, runs without LD_LIBRARY_PATH.
# `destination` is the folder the target installs to, below the prefix.
# The Debian packages put the library where the loader looks anyway and
# configure with CMAKE_SKIP_INSTALL_RPATH.
include(GNUInstallDirs)
function(tavrine_relative_run_path target destination)
  if(WIN32 OR APPLE OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${destination}")
    return()
  endif()
  file(RELATIVE_PATH to_library "/prefix/${destination}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_library}")
endfunction()
