# `cpack -G DEB` in a release build makes one .deb per component:
#   tavrine          the programs, their manual pages, the bash completion,
#                    the desktop entry and the icon (component `programs`);
#   libtavrineN      the shared library (`library`), N its interface number;
#   libtavrine-dev   its headers, CMake package and pkg-config file (`development`);
#   python3-tavrine  the Python module (`python`).
# Dependencies on system libraries are found by dpkg-shlibdeps; those
# between the packages and on Python are written here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Every Debian package carries its copyright and changelog (compressed, with
# no name or time stamp, so that the same text gives the same bytes).
include(GNUInstallDirs)
find_program(TAVRINE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND sh -c "'${TAVRINE_GZIP}' -9 -n -c '${CMAKE_CURRENT_LIST_DIR}/deb/changelog' > changelog.gz"
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/deb/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(tavrine_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
set(tavrine_library_package libtavrine${TAVRINE_SOVERSION})
set(tavrine_packages programs:tavrine library:${tavrine_library_package} development:libtavrine-dev)
if(TARGET tavrine_python)
  list(APPEND tavrine_packages python:python3-tavrine)
endif()
set(CPACK_COMPONENTS_ALL)
foreach(entry ${tavrine_packages})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
set(CPACK_PACKAGE_NAME tavrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrine")
set(CPACK_PACKAGE_CONTACT "Tavrine maintainers <maintainers@tavrine.invalid>")
# Each package's first description line is its own: CPack would put a
# package-wide summary in front of every one of them.
set(tavrine_programs_summary "convert LAS and KVR point clouds to PTS, PTX or TXT text")
# One line of the control file each; dpkg shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION [[
Tavrine turns lidar point clouds into plain ASCII text: uncompressed LAS
files (1.0 to 1.4) and KVR files (LAS files whose points are
arithmetic-coded) become PTS, PTX or TXT files, one line per point, with
the columns chosen by a parse string and coordinates printed with exactly
the decimals their scale factor carries.
.
The package holds the command tavrine, with its manual page and bash
completion, and the dialog tavrine-gui.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${tavrine_programs_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
# The dialog draws its SVG icon through a Qt plugin, loaded at run time and
# so invisible to dpkg-shlibdeps.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS libqt6svg6)
# The programs are built on the library, which dpkg-shlibdeps finds in the
# build but cannot name a package for before that package is installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/libtavrine)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${tavrine_library_package} (= ${PROJECT_VERSION})")
# bash-completion is only needed to complete on TAB; the programs run without it.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS bash-completion)

set(tavrine_library_text [[
Tavrine reads lidar point clouds, uncompressed LAS files (1.0 to 1.4) and
KVR files (LAS files whose points are arithmetic-coded), into the arrays of
a program: one column per dimension, every value exactly as the tavrine
command prints it, decoded on every core.]])
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "read LAS and KVR point clouds into memory - shared library\n${tavrine_library_text}\n.\nThis package holds the shared library.")
# The library's own shlibs file, so that programs built against it depend
# on this package; dpkg runs ldconfig through its trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/deb/triggers)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${tavrine_library_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "read LAS and KVR point clouds into memory - development files\n${tavrine_library_text}\n.\nThis package holds the C++20 headers, the CMake package (find_package(Tavrine)\ngives Tavrine::tavrine) and the pkg-config file.")
# The module's extension links libtavrine, which dpkg-shlibdeps cannot look
# up before that package is installed: its dependencies are written out.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "${tavrine_library_package} (= ${PROJECT_VERSION}), libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), python3 (>= ${TAVRINE_PYTHON_VERSION}), python3 (<< ${TAVRINE_PYTHON_VERSION}.99), python3-numpy")
# tavrine.dask reads many tiles as one dask dataframe or array; the rest of
# the module works without dask, which is why it is only recommended.
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-dask, python3-pandas, python3-pyproj")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed, python3-matplotlib")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "read LAS and KVR point clouds into numpy arrays - Python 3 module\n${tavrine_library_text}\n.\nThis package holds the Python 3 module tavrine: tavrine.open(path) gives\nthe header and the points as numpy structured arrays, every value as the\nfile stores it, and tavrine.dask reads many tiles as one dask dataframe,\non one machine or a dask.distributed cluster.")
include(CPack)
