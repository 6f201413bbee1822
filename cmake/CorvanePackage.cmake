# The Debian package: the install layout under /usr (cmake/CorvaneInstall.cmake), built with
# `cpack -G DEB` from a build tree (scripts/package does it all). Its version is the project's.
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
# The dependencies come from what the binaries link (cmake/CorvanePackageDependencies.cmake.in),
# read when cpack runs: the host, the App and the libraries they link are required; the modules
# the host opens only on first use are recommended, with what they link. Qt's X11 platform
# plugin, which Qt opens at run time, comes with libqt6gui6, which the linked libraries already
# bring. What is asked for by name is found by neither, so it is listed here: the App's font is
# DejaVu Sans.
set(CORVANE_RECOMMENDED_MODULES corvane_recorder)
set(CORVANE_PACKAGE_NAMED_DEPENDS "fonts-dejavu-core")
set(_corvane_required corvane-board corvane_ink ${CORVANE_INSTALL_LIBRARIES})
list(REMOVE_ITEM _corvane_required ${CORVANE_RECOMMENDED_MODULES})
list(TRANSFORM _corvane_required REPLACE "(.+)" "$<TARGET_FILE:\\1>"
    OUTPUT_VARIABLE CORVANE_PACKAGE_REQUIRED)
list(TRANSFORM CORVANE_RECOMMENDED_MODULES REPLACE "(.+)" "$<TARGET_FILE:\\1>"
    OUTPUT_VARIABLE CORVANE_PACKAGE_RECOMMENDED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CorvanePackageDependencies.cmake.in
    ${CMAKE_BINARY_DIR}/CorvanePackageDependencies.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CorvanePackageDependencies.cmake
    INPUT ${CMAKE_BINARY_DIR}/CorvanePackageDependencies.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CorvanePackageDependencies.cmake)
# Translucency needs a compositing manager, and sound in recordings a PulseAudio server (or
# PipeWire's); desktops bring their own, so neither is required.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio | pipewire-pulse, xcompmgr | picom")

include(CPack)
