# Where `cmake --install` puts things, and the Debian package CPack makes.
#
#   bin/                                    palomith_runtime, palomith-book
#   share/applications/                     palomith.desktop (the menu entry),
#                                           palomith-open-book.desktop ("Open with")
#   share/icons/hicolor/scalable/apps/      palomith.svg
#   share/doc/palomith/                     README.md, docs/, examples/demo/

include(GNUInstallDirs)
# The documents go to share/doc/palomith: Debian names the folder after the
# package, where CMAKE_INSTALL_DOCDIR would name it after the project.
set(PALOMITH_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/palomith")

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${PALOMITH_INSTALL_DOCDIR})
# The documents keep their folders, so that the links between them still work.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${PALOMITH_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${PALOMITH_INSTALL_DOCDIR}/examples
        PATTERN ".git*" EXCLUDE)

if(NOT PALOMITH_CORE_ONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/data/palomith.desktop ${PROJECT_SOURCE_DIR}/data/palomith-open-book.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/palomith.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# ---- Debian package: cpack (run in the build folder) writes palomith_<version>_<arch>.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palomith)
set(CPACK_PACKAGE_VENDOR "The Palomith authors")
set(CPACK_PACKAGE_CONTACT "The Palomith authors <palomith@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML e-book viewer and the authors' tool that makes its books")
# One text (CMake would join separate strings with ";"), its lines ended by
# "\n" so that the package's description keeps them.
set(CPACK_PACKAGE_DESCRIPTION "Palomith shows e-books made of HTML pages: a book is the viewer program\n\
with the book's settings appended to it, and a folder of pages beside it.\n\
The package holds the viewer (palomith_runtime), the authors' tool that\n\
makes books from a settings file and a page folder (palomith-book), the\n\
reference manual and a tutorial.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY palomith)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/palomith")
# Depends comes from the libraries the programs really link: dpkg-shlibdeps
# (package dpkg-dev) maps each one to its Debian package with the lowest
# version that provides the symbols used. A hand-written list would go stale
# with every Qt update and could not state those versions. The Qt packages
# bring their own plug-ins (the X11 platform, printing, pictures) with them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-wayland: without it the viewer runs through XWayland on a Wayland
# session. qt6-translations-l10n: Qt's own dialogs (print, page setup) and
# texts in the reader's language; the web engine's own locale files come with
# its libraries.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)
