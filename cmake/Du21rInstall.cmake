# Install rules and the Debian package.
#
#   cmake --install build --prefix P   installs the three programs in P/bin, the
#                                      data in P/share/du21r, the desktop entry,
#                                      icons, AppStream metainfo and man pages
#   cpack -G DEB (in build/)           makes du21r_<version>_<arch>.deb
#
# An installed copy finds its data in share/du21r beside its bin folder and
# writes its files into the user's XDG folders (src/support/app_paths.h).
include(GNUInstallDirs)

set(DU21R_APP_ID org.du21r.du21r)
set(_pkg ${CMAKE_SOURCE_DIR}/packaging)

set(_programs du21r-cli du21r-devsim)
if(TARGET DU21R)
  list(PREPEND _programs DU21R)
endif()
# du21r-cli runs du21r-sheet, from its own folder, for the settings sheet.
if(TARGET du21r-sheet)
  list(APPEND _programs du21r-sheet)
endif()
install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
    ${CMAKE_SOURCE_DIR}/data/DEFAULT.CFG
    ${CMAKE_SOURCE_DIR}/data/Step1.bmp
    ${CMAKE_SOURCE_DIR}/data/Step2.bmp
    ${CMAKE_SOURCE_DIR}/data/Step3.bmp
  DESTINATION ${CMAKE_INSTALL_DATADIR}/du21r)
# A settings file to start from: new A-type settings with one destination.
install(FILES ${CMAKE_SOURCE_DIR}/data/examples/site.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/du21r/examples)

install(FILES ${_pkg}/${DU21R_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/${DU21R_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_pkg}/icons/du21r.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${DU21R_APP_ID}.svg)
foreach(_size 48 256)
  install(FILES ${_pkg}/icons/du21r-${_size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${DU21R_APP_ID}.png)
endforeach()

# Man pages, compressed as Debian keeps them.
find_program(DU21R_GZIP gzip REQUIRED)
set(_man_out)
foreach(_page DU21R du21r-cli du21r-devsim)
  set(_gz ${CMAKE_BINARY_DIR}/man/${_page}.1.gz)
  add_custom_command(OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${DU21R_GZIP} -9 -n -c ${_pkg}/man/${_page}.1 > ${_gz}
    DEPENDS ${_pkg}/man/${_page}.1
    VERBATIM)
  list(APPEND _man_out ${_gz})
endforeach()
add_custom_target(du21r_man ALL DEPENDS ${_man_out})
install(FILES ${_man_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package.
set(CPACK_PACKAGE_NAME du21r)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "DU21R")
set(CPACK_PACKAGE_CONTACT "DU21R maintainers <maintainers@du21r.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool of the Sentovarin 21V emergency auto-dialler")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${_pkg}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries (Qt 6 widgets, gui and core, the C++ runtime) with their
# versions from dpkg-shlibdeps; then what the programs load at run time: Qt's
# own Japanese texts for its dialogs and a font with Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
# Native windows on Wayland desktops; on X11 the platform plugin of libqt6gui6 serves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb")
include(CPack)
