# One Debian package with the programs, the menu entry, icon, AppStream data, manual pages and the udev
# rule: `cmake --build build --target package` writes build/kt-setuper_VERSION_ARCH.deb.
set(KT_PACKAGE_MAINTAINER "KT-SETUPER maintainers <ktsetuper@localhost>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kt-setuper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "GSM")
set(CPACK_PACKAGE_CONTACT "${KT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and service tool for KT GSM communicators")
# The long description; CPack indents it and turns the empty line into a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"KT-SETUPER configures and services the KT family of GSM alarm communicators
(KT-LIN, KT-ROVENS, KT-PARVINUS), the KT-GATEWIS door-phone unit and the
Tarmigo GPS tracker over a USB or Bluetooth serial link.

The package holds the program (ktsetuper), its command line (ktsetuper-cli,
whose doctor command tells why a serial adapter cannot be used), the module
simulator ktsim, and a udev rule that gives the user at the local seat
access to USB serial adapters and keeps ModemManager off them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from dpkg-shlibdeps. The Qt platform plugin and the audio back-ends are
# loaded at run time and come with libqt6gui6 and libqt6multimedia6, which the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (dialog buttons, file dialogs) in the user's language come from Qt's translations,
# which no library links; the records are kept through Qt SQL's plugins: SQLite always, PostgreSQL for a
# team's database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/data/debian/postinst ${PROJECT_SOURCE_DIR}/data/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only what the install rules name goes into the package (no test or benchmark programs).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
