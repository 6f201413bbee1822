# The Debian package: the install layout under /usr (cmake/CorvaneInstall.cmake), built with
# `cpack -G DEB` from a build tree (scripts/package does it all).
set(CPACK_PACKAGE_NAME "corvane-board")
set(CPACK_PACKAGE_VENDOR "Corvane Board")
set(CPACK_PACKAGE_CONTACT "Corvane Board developers <corvane-board@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw over any application during a presentation")
set(CPACK_PACKAGE_DESCRIPTION
    "A transparent, always-on-top overlay for X11 on which a presenter draws over any\n"
    "application with a mouse, a pen tablet or touch, with global hotkeys, sessions and\n"
    "PNG export.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps reads what every binary in the package links, the libraries the host and the App
# open at run time included, since they are in the package too (it finds the private folder's own
# libraries through their run paths). Qt's X11 platform plugin, which Qt opens at run time, comes
# with libqt6gui6, which the linked libraries already bring. What is asked for by name is found by
# neither, so it is listed here: the App's font is DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Translucency needs a compositing manager, and sound in recordings a PulseAudio server (or
# PipeWire's); desktops bring their own, so neither is required.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio | pipewire-pulse, xcompmgr | picom")

include(CPack)
