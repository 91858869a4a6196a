# `cpack -G DEB` in a release build makes one .deb of everything installed:
# tavrine, tavrine-gui, the manual page, the bash completion, the desktop
# entry and the icon. Its dependencies are not listed here: dpkg-shlibdeps
# finds them from the libraries the two programs link.
set(CPACK_GENERATOR DEB)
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
install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PACKAGE_NAME tavrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrine")
set(CPACK_PACKAGE_CONTACT "Tavrine maintainers <maintainers@tavrine.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert LAS and KVR point clouds to PTS, PTX or TXT text")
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
# The dialog draws its SVG icon through a Qt plugin, loaded at run time and
# so invisible to dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libqt6svg6)
# bash-completion is only needed to complete on TAB; the programs run without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
