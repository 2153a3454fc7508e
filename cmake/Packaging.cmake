# SPDX-License-Identifier: MIT
# The Debian package, built by CPack from what `cmake --install` installs
# (scripts/package.sh runs it). Its dependencies come from dpkg-shlibdeps,
# which reads the Qt and C++ libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel-terminal)
set(CPACK_PACKAGE_VENDOR "Kestrel Terminal")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrel Terminal talks over a serial port to the microcontroller boards on a
developer's desk, above all an STM32F4 evaluation board: command lines and
logs of both directions, GPIO pins, 16 ADC channels with a cyclic scan, PLC
(AWL) and BASIC program upload, raw file sending and a hex capture of
received bytes.

The package also holds kestrel-board, a simulated board on a pseudo-terminal
or a serial device, for trying the terminal without hardware.")
set(CPACK_PACKAGE_CONTACT "${KESTREL_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)            # kestrel-terminal_1.8-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KESTREL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestrel Terminal <${KESTREL_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so no library names them:
# without them the window cannot open. zstd compresses the spill files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libzstd1")

include(CPack)
