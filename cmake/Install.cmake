# Installing and packaging the desktop game.
#
# `cmake --install build --prefix P` lays out a tree that runs from wherever it is moved to:
#   P/bin/blaze                                   finds its resources at ../share/blaze
#   P/share/blaze/{Retina,normal,res}             the resource root
#   P/share/applications/<id>.desktop             the menu entry
#   P/share/metainfo/<id>.metainfo.xml            the software centre's entry
#   P/share/icons/hicolor/<N>x<N>/apps/<id>.png   the icons, drawn by tools/assetgen
#   P/share/doc/blaze/copyright                   the licence
# `cpack -G DEB` in the build folder makes the same tree into a .deb for /usr.

# The reverse-DNS id of the desktop entry, the metainfo and the icons: the same id the phone
# app carries ("jp.mori." and the app's short name).
set(BLAZE_APP_ID "jp.mori.blaze")
set(BLAZE_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
# Fixed, not GNUInstallDirs: the program finds its resources by this relation.
set(BLAZE_INSTALL_BINDIR bin)
set(BLAZE_INSTALL_RESOURCEDIR share/blaze)

install(TARGETS blaze RUNTIME DESTINATION ${BLAZE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/ DESTINATION ${BLAZE_INSTALL_RESOURCEDIR})
install(FILES ${BLAZE_DIST_DIR}/${BLAZE_APP_ID}.desktop DESTINATION share/applications)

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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BLAZE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies (SDL2 and its image, mixer and ttf parts, Box2D, curl, SQLite)
# come from dpkg-shlibdeps. The labels' font ships in the resources (fonts/), so no font package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening web pages goes through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# --- the install test -------------------------------------------------------------------------
if(BLAZE_TESTS AND NOT BLAZE_SANITIZE)
  # A packaging check, not a memory check: the sanitizer build does not run it again.
  add_test(NAME test_install
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/test_install.sh
                   ${PROJECT_BINARY_DIR} ${BLAZE_APP_ID})
  set_tests_properties(test_install PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
                       TIMEOUT 600)
endif()
