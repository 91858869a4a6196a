# Included by the packages beside it: a header-only library of the host,
# seen by a cross build through a folder that holds its headers alone. The
# host's own package names /usr/include, whose C library headers must never
# come before the cross compiler's.
#   tavrine_host_headers(TARGET HEADER_FOLDER...)
function(tavrine_host_headers target)
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER ${target} name)
  set(folder ${CMAKE_BINARY_DIR}/host_headers/${name})
  file(MAKE_DIRECTORY ${folder})
  foreach(header_folder IN LISTS ARGN)
    get_filename_component(leaf ${header_folder} NAME)
    if(NOT EXISTS ${folder}/${leaf})
      file(CREATE_LINK ${header_folder} ${folder}/${leaf} SYMBOLIC)
    endif()
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder})
endfunction()
