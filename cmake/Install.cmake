# Installing and packaging the desktop game.
#
# `cmake --install build --prefix P` lays out a tree that runs from wherever it is moved to:
#   P/bin/blaze                                   finds its resources at ../share/blaze
#   P/share/blaze/{Retina,normal,res}             the resource root
#   P/share/applications/<id>.desktop             the menu entry
#   P/share/metainfo/<id>.metainfo.xml            the software centre's entry
#   P/share/icons/hicolor/<N>x<N>/apps/<id>.png   the icons, drawn by tools/assetgen
#   P/share/man/man6/blaze.6.gz                   the manual page, made from `blaze --help`
#   P/share/doc/blaze/copyright                   the licence
# `cpack -G DEB` in the build folder makes the same tree into a .deb for /usr, with the
# program in /usr/games (Debian's place for games; ../share/blaze is the same from there),
# the entry starting /usr/games/blaze, and the Debian changelog.

# The reverse-DNS id of the desktop entry, the metainfo and the icons: the same id the phone
# app carries ("jp.mori." and the app's short name).
set(BLAZE_APP_ID "jp.mori.blaze")
set(BLAZE_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
# Fixed, not GNUInstallDirs: the program finds its resources by this relation.
set(BLAZE_INSTALL_BINDIR bin)
set(BLAZE_INSTALL_GAMESDIR games)
set(BLAZE_INSTALL_RESOURCEDIR share/blaze)

# What differs between the tree and the package is in two components: "tree" (a full
# install) and "debian" (only the package, which leaves "tree" out). Everything else is in
# both.
install(TARGETS blaze RUNTIME DESTINATION ${BLAZE_INSTALL_BINDIR} COMPONENT tree)
install(TARGETS blaze RUNTIME DESTINATION ${BLAZE_INSTALL_GAMESDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/ DESTINATION ${BLAZE_INSTALL_RESOURCEDIR}
        PATTERN ipag.ttf EXCLUDE)
# The labels' font: a copy in a tree of one's own; in the package a link to the same file of
# fonts-ipafont-gothic, which the package depends on (Debian ships a font once).
set(BLAZE_FONT fonts/ipag.ttf)
install(FILES ${PROJECT_SOURCE_DIR}/Resources/${BLAZE_FONT} DESTINATION ${BLAZE_INSTALL_RESOURCEDIR}/fonts
        COMPONENT tree)
set(BLAZE_FONT_LINK ${PROJECT_BINARY_DIR}/dist/debian/ipag.ttf)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/dist/debian)
# From /usr/share/blaze/fonts to /usr/share/fonts/opentype/ipafont-gothic.
file(CREATE_LINK ../../fonts/opentype/ipafont-gothic/ipag.ttf ${BLAZE_FONT_LINK} SYMBOLIC)
install(FILES ${BLAZE_FONT_LINK} DESTINATION ${BLAZE_INSTALL_RESOURCEDIR}/fonts COMPONENT debian EXCLUDE_FROM_ALL)
# The menu entry starts the program from PATH in a tree of one's own (~/.local/bin), and by
# its full name from the package (a session's PATH does not always hold /usr/games).
foreach(kind tree debian)
  if(kind STREQUAL tree)
    set(BLAZE_DESKTOP_EXEC blaze)
    set(exclude "")
  else()
    set(BLAZE_DESKTOP_EXEC /usr/${BLAZE_INSTALL_GAMESDIR}/blaze)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  configure_file(${BLAZE_DIST_DIR}/${BLAZE_APP_ID}.desktop.in
                 ${PROJECT_BINARY_DIR}/dist/${kind}/${BLAZE_APP_ID}.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/dist/${kind}/${BLAZE_APP_ID}.desktop DESTINATION share/applications
          COMPONENT ${kind} ${exclude})
endforeach()

# The manual page: its options are the program's own --help, turned into roff at build time.
set(BLAZE_MANPAGE ${PROJECT_BINARY_DIR}/dist/blaze.6)
add_custom_command(
  OUTPUT ${BLAZE_MANPAGE} ${BLAZE_MANPAGE}.gz
  COMMAND ${CMAKE_COMMAND} -DBLAZE=$<TARGET_FILE:blaze> -DTEMPLATE=${BLAZE_DIST_DIR}/blaze.6.in
          -DOUT=${BLAZE_MANPAGE} -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS blaze ${BLAZE_DIST_DIR}/blaze.6.in ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Manual page blaze.6 from blaze --help")
# The Debian changelog, compressed as Debian wants it (no name or time in the gzip header);
# its newest entry must be this version.
file(STRINGS ${BLAZE_DIST_DIR}/changelog.Debian BLAZE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT BLAZE_CHANGELOG_TOP MATCHES "^blaze \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "dist/changelog.Debian does not start with an entry for ${PROJECT_VERSION}")
endif()
set(BLAZE_DEBIAN_REVISION ${CMAKE_MATCH_1})
set(BLAZE_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/dist/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${BLAZE_DEB_CHANGELOG}
  COMMAND gzip -9nc ${BLAZE_DIST_DIR}/changelog.Debian > ${BLAZE_DEB_CHANGELOG}
  DEPENDS ${BLAZE_DIST_DIR}/changelog.Debian
  COMMENT "Debian changelog")
add_custom_target(blaze_docs ALL DEPENDS ${BLAZE_MANPAGE}.gz ${BLAZE_DEB_CHANGELOG})
install(FILES ${BLAZE_MANPAGE}.gz DESTINATION share/man/man6)
install(FILES ${BLAZE_DEB_CHANGELOG} DESTINATION share/doc/blaze COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${BLAZE_DIST_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME blaze
        COMPONENT debian EXCLUDE_FROM_ALL)

# The release notes must cover the version being built.
file(READ ${BLAZE_DIST_DIR}/${BLAZE_APP_ID}.metainfo.xml.in BLAZE_METAINFO_TEXT)
string(FIND "${BLAZE_METAINFO_TEXT}" "<release version=\"${PROJECT_VERSION}\"" BLAZE_RELEASE_AT)
if(BLAZE_RELEASE_AT EQUAL -1)
  message(FATAL_ERROR "dist/${BLAZE_APP_ID}.metainfo.xml.in has no release notes for ${PROJECT_VERSION}")
endif()
# The screenshot is the repository's contact sheet of every scene, at its true size.
set(BLAZE_REPOSITORY_FILES_URL "https://${BLAZE_WEB_HOST}/blaze/source" CACHE STRING
    "Address where the repository's files are served (the metainfo's screenshot is its docs/contact-sheet.png)")
set(BLAZE_SCREENSHOT docs/contact-sheet.png)
file(READ ${PROJECT_SOURCE_DIR}/${BLAZE_SCREENSHOT} BLAZE_SCREENSHOT_HEADER OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${BLAZE_SCREENSHOT_HEADER}" 0 8 BLAZE_SCREENSHOT_WIDTH)
string(SUBSTRING "${BLAZE_SCREENSHOT_HEADER}" 8 8 BLAZE_SCREENSHOT_HEIGHT)
math(EXPR BLAZE_SCREENSHOT_WIDTH "0x${BLAZE_SCREENSHOT_WIDTH}")
math(EXPR BLAZE_SCREENSHOT_HEIGHT "0x${BLAZE_SCREENSHOT_HEIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${BLAZE_SCREENSHOT})
set(BLAZE_METAINFO ${PROJECT_BINARY_DIR}/dist/${BLAZE_APP_ID}.metainfo.xml)
configure_file(${BLAZE_DIST_DIR}/${BLAZE_APP_ID}.metainfo.xml.in ${BLAZE_METAINFO} @ONLY)
install(FILES ${BLAZE_METAINFO} DESTINATION share/metainfo)

install(DIRECTORY ${BLAZE_DIST_DIR}/icons/hicolor DESTINATION share/icons)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/blaze RENAME copyright)

# --- the Debian package ---------------------------------------------------------------------
set(BLAZE_PACKAGE_MAINTAINER "The blaze developers <maintainers@${BLAZE_WEB_HOST}>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blaze)
set(CPACK_PACKAGE_VENDOR "The blaze developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling jump game: keep a candle's flame alight")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Popo, a little candle with a flame on its head, runs by itself across\n"
  "floating blocks over an evening sea. A click or tap on the jump strip\n"
  "jumps, and once more in the air. The flame is a ten-second countdown:\n"
  "fire items feed it, creatures cut it. Twenty hand-made rounds open one\n"
  "by one.\n"
  "\n"
  "The code and the art are under the MIT licence.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${BLAZE_WEB_HOST}/blaze/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The changelog's Debian revision (a package with one has changelog.Debian.gz).
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BLAZE_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BLAZE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies (SDL2 and its image, mixer and ttf parts, Box2D, curl, SQLite)
# come from dpkg-shlibdeps. The labels' font ships in the resources (fonts/), so no font package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening web pages goes through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The package holds every component but the tree's own program and entry, as one package.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)

# --- the install test -------------------------------------------------------------------------
if(BLAZE_TESTS AND NOT BLAZE_SANITIZE)
  # A packaging check, not a memory check: the sanitizer build does not run it again.
  add_test(NAME test_install
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/test_install.sh
                   ${PROJECT_BINARY_DIR} ${BLAZE_APP_ID})
  set_tests_properties(test_install PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
                       TIMEOUT 600)
  add_test(NAME test_lintian COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/test_lintian.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(test_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
