# Extra wiring of some tests (the top level globs each tests/test_*.cpp into a plain
# executable): the loopback HTTP server library for the HTTP and promotion panel tests, and
# the desktop activity's source for its own test.

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
endif()
file(GLOB HTTP_SERVER_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/test_http*.cpp
     ${PROJECT_SOURCE_DIR}/tests/test_iconad*.cpp)
foreach(src ${HTTP_SERVER_TESTS})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET ${name})
    if(HTTPLIB_FOUND)
      target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB)
    else()
      message(WARNING "cpp-httplib not found: ${name} cannot link")
    endif()
  endif()
endforeach()

if(TARGET test_bridge_desktop)
  target_sources(test_bridge_desktop PRIVATE ${PROJECT_SOURCE_DIR}/desktop/DesktopActivity.cpp)
  target_compile_definitions(test_bridge_desktop PRIVATE ${BLAZE_DESKTOP_DEFINITIONS})
  target_include_directories(test_bridge_desktop PRIVATE ${PROJECT_SOURCE_DIR}/desktop)
endif()

# The desktop program's own pieces (key mapping, controls, settings file) for their tests; the
# window test runs the program itself in an X server of its own.
file(GLOB DESKTOP_UNIT_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/test_desktop_*.cpp)
foreach(src ${DESKTOP_UNIT_TESTS})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/ControlMapping.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/DesktopControls.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/DesktopSettings.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/QuitDialog.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/VolumeIndicator.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/KeyBindings.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/OptionsLayer.cpp
                                   ${PROJECT_SOURCE_DIR}/desktop/OptionsText.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/desktop)
    target_link_libraries(${name} PRIVATE blaze_app)
  endif()
endforeach()

# The resource search is the desktop's.
if(TARGET test_resource_root)
  target_link_libraries(test_resource_root PRIVATE desktop_command_line)
endif()

if(TARGET test_desktop_window)
  add_dependencies(test_desktop_window blaze)
  # The X server's side of the window (frames that reach it, its pixels) is read through Xlib
  # and the Damage extension.
  find_package(X11 QUIET)
  if(X11_FOUND AND X11_Xdamage_FOUND)
    target_sources(test_desktop_window PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/WindowWatch.cpp)
    target_link_libraries(test_desktop_window PRIVATE X11::X11 X11::Xdamage)
    target_compile_definitions(test_desktop_window PRIVATE BLAZE_TEST_XDAMAGE)
  endif()
  # Under the sanitizers memory errors still stop the test and the program, but the leak check
  # is off here: SDL loads and unloads X11, D-Bus and OpenGL modules at run time, which leave
  # allocations that leak detection cannot attribute (the modules are gone by exit). Our own
  # code's leaks are caught by the offscreen tests.
  set(test_desktop_window_TEST_PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
  set(test_desktop_window_TEST_ENVIRONMENT SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 LSAN_OPTIONS=detect_leaks=0)
endif()

# The windowed platform in a window of its own X server, in the test's process.
set(test_windowed_platform_TEST_PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
set(test_windowed_platform_TEST_ENVIRONMENT ${test_desktop_window_TEST_ENVIRONMENT})

# The window tests' own X server (tests/support/XServer.*).
foreach(name test_desktop_window test_windowed_platform)
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/XServer.cpp)
  endif()
endforeach()

# Tests that draw into or read back SDL surfaces themselves (the engine keeps SDL to itself).
foreach(name test_engine_render test_iconad test_menu_focus test_desktop_window test_windowed_platform)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
  endif()
endforeach()
if(TARGET test_engine_audio)
  target_link_libraries(test_engine_audio PRIVATE SDL2::SDL2 SDL2_mixer::SDL2_mixer)
endif()

# The layers hold by construction (also checked at every build): the game reaches no library
# but the core, Box2D and SQLite, the core none at all (tests/CheckLayers.cmake).
add_test(NAME layers COMMAND ${CMAKE_COMMAND} ${BLAZE_LAYER_CHECK})

# The labels' font is the app's own: with the system's fonts hidden the title draws the same
# pixels (as root, in a private mount namespace; skipped otherwise).
add_test(NAME fonts_from_the_app COMMAND sh ${PROJECT_SOURCE_DIR}/tests/CheckAppFonts.sh $<TARGET_FILE:blaze>)
set_tests_properties(fonts_from_the_app PROPERTIES SKIP_RETURN_CODE 77
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

# The README's flag list against the program's own --help.
add_test(NAME readme_flags COMMAND ${CMAKE_COMMAND} -DBLAZE=$<TARGET_FILE:blaze>
         -DREADME=${PROJECT_SOURCE_DIR}/README.md -DMANPAGE=${PROJECT_BINARY_DIR}/dist/blaze.6
         -P ${PROJECT_SOURCE_DIR}/tests/CheckReadmeFlags.cmake)

# The language choice lives in the shared start-up.
if(TARGET test_language)
  target_link_libraries(test_language PRIVATE blaze_app)
endif()

# The background-decode cases build their PNG files with zlib (tests/png_build.h).
if(TARGET test_engine_textures)
  target_link_libraries(test_engine_textures PRIVATE z)
endif()
