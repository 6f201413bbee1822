# What `cmake --install` lays out, under any prefix (DESTDIR honoured):
#
#   bin/corvane-board                        -> ../lib/corvane-board/bin/corvane-board
#   lib/corvane-board/bin/corvane-board      the host
#   lib/corvane-board/lib/                   the libraries the host opens or links (the App,
#                                            the toolkit, and every module added to the list)
#   lib/corvane-board/Frameworks/            the pen-dynamics library
#   share/applications/corvane-board.desktop, share/icons/hicolor/<size>/apps/corvane-board.png
#
# The folder under lib/ keeps the build tree's relative layout, which is how the pieces find each
# other: the host opens <its folder>/../lib/libApp.so and links the toolkit through the run path
# $ORIGIN/../lib, the App links the toolkit through $ORIGIN, and the App opens the pen library
# from the Frameworks folder two levels above the executable. The host and the App resolve their
# own path through /proc/self/exe and the loader resolves $ORIGIN from the real file, so starting
# the program through bin/corvane-board (or any other link) finds the same folder.
include(GNUInstallDirs)

set(CORVANE_INSTALL_DIR "lib/corvane-board" CACHE STRING
    "The program's own folder, relative to the prefix")

# Shared libraries installed beside the App: a module the host or the App opens at run time goes
# here, and the package's dependencies then include what it links.
set(CORVANE_INSTALL_LIBRARIES App corvane_toolkit corvane_recorder)

install(TARGETS corvane-board RUNTIME DESTINATION ${CORVANE_INSTALL_DIR}/bin)
install(TARGETS ${CORVANE_INSTALL_LIBRARIES} LIBRARY DESTINATION ${CORVANE_INSTALL_DIR}/lib)
install(TARGETS corvane_ink LIBRARY DESTINATION ${CORVANE_INSTALL_DIR}/Frameworks)

# A relative link, so that the tree works wherever it is unpacked (DESTDIR, a package, a copy).
file(RELATIVE_PATH CORVANE_HOST_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}"
    "/prefix/${CORVANE_INSTALL_DIR}/bin/corvane-board")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ${CORVANE_HOST_FROM_BIN} ${CMAKE_BINARY_DIR}/install-links/corvane-board
    SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/corvane-board
    DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/corvane-board.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CORVANE_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
