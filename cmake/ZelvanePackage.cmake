# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

# A Debian package of what `cmake --install` puts in place, built with `cpack` in the build
# directory. The shared-library dependencies come from dpkg-shlibdeps; the rest are what the
# program loads or draws with at run time, which no linker sees.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "Zelvane maintainers")
set(CPACK_PACKAGE_CONTACT "Zelvane maintainers <zelvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "countdown timer, alarms, stopwatch and metronome")
# Lines of at most 80 columns, as Debian's control files want them; the synopsis is the summary.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zelvane is a small timing utility in one fixed-size window: a countdown that"
    "runs once, repeats or runs a set number of times and ends with a two-tone"
    "siren; alarms with snooze; a stopwatch in hundredths of a second with laps"
    "and a lap log; a tap-tempo counter and a metronome. The window title always"
    "tells the state of the page in front.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ZelvanePackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found by the library scan: Qt's X11 platform plugin, which Debian
# ships apart from the Qt libraries, and libpulse, loaded when sound is first needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libpulse0")
# The fonts the fixed layout was measured with, and Qt's own texts in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
include(CPack)
