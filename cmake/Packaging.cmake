# Installation and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]    the program (bin/halvane, libexec/halvane/halvane-gui),
#                                           its desktop entry and its icons
#   cd BUILD && cpack                       halvane_<version>_<arch>.deb
#
# The program needs no files of its own at run time: its pictures are drawn in code
# (src/shell/images.*) and the Czech texts of Qt's standard dialogs come with Qt's translations.
# The icons of the desktop are drawn at build time by halvane-icon from the program's own icon,
# so the menu shows the same picture as the frame.

include(GNUInstallDirs)

# halvane in the PATH; the program with its windows, which halvane starts, out of it.
install(TARGETS halvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS halvane-gui RUNTIME DESTINATION ${HALVANE_GUI_INSTALL_DIR})

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/halvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon in the sizes of the "hicolor" theme that desktops ask for.
set(HALVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(HALVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(halvane_icon_files)
foreach(size IN LISTS HALVANE_ICON_SIZES)
  list(APPEND halvane_icon_files ${HALVANE_ICON_DIR}/${size}x${size}/apps/halvane.png)
endforeach()
add_custom_command(
  OUTPUT ${halvane_icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:halvane-icon> ${HALVANE_ICON_DIR} ${HALVANE_ICON_SIZES}
  DEPENDS halvane-icon
  COMMENT "Drawing the program's icon for the desktop"
  VERBATIM)
add_custom_target(halvane-icons ALL DEPENDS ${halvane_icon_files})
foreach(size IN LISTS HALVANE_ICON_SIZES)
  install(FILES ${HALVANE_ICON_DIR}/${size}x${size}/apps/halvane.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. The libraries the program links are found by dpkg-shlibdeps; what it
# loads or reads without the linker knowing is named here: Qt's Czech translations (the texts
# of the standard buttons and dialogs) and a font with the Czech letters for the windows and
# the printed report. The tables are SQLite files opened through libsqlite3 itself, which the
# linker sees; no Qt SQL driver is loaded.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "halvane")
set(CPACK_PACKAGE_CONTACT "halvane maintainers <maintainers@halvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "administration of a card access control and attendance installation")
set(CPACK_PACKAGE_DESCRIPTION
    "The Czech desktop program of the administrators and HR staff of a hotel and wellness
building with card-operated doors: it keeps the access cards, the people, the door units,
the alarm outputs, the work calendar and the shift boundaries, shows the door and attendance
log, and computes and prints each person's monthly attendance report. It shares its table
files with the communication service that drives the door units.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME halvane)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "halvane maintainers <maintainers@halvane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
include(CPack)
