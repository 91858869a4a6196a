# tavrine_utf8_code_page(TARGET): on Windows, gives the program a manifest that
# makes UTF-8 its ANSI code page (Windows 10 1903 and later; older systems
# ignore it). Its narrow argv, fopen, CreateFileA and the C run-time then take
# and give UTF-8, as the POSIX programs do. A DLL gets no manifest of its
# own: the library converts its paths through the platform layer instead.
# The same manifest declares the program aware of paths past 260 characters
# (taken where the machine turns them on; the platform layer spells a long
# path with "\\?\" for its own calls either way).
# Nothing on other systems.
function(tavrine_utf8_code_page target)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_code_page.rc)
  # windres reads the manifest relative to the folder it runs in.
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_code_page.rc APPEND PROPERTY
    OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_code_page.manifest)
endfunction()
