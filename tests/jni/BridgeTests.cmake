# The JVM test of the JNI library: a recording activity class, a driver, and a helper library
# of native test calls on top of the game library.

set(BRIDGE_TEST_DIR ${PROJECT_SOURCE_DIR}/tests/jni)

find_package(Java COMPONENTS Development Runtime)
if(NOT Java_JAVAC_EXECUTABLE OR NOT Java_JAVA_EXECUTABLE)
  message(STATUS "no javac/java: the JVM bridge test is not built")
  return()
endif()

# Native calls the driver makes into the game library (it links libblaze.so, sharing its
# bridge and trace).
add_library(blaze_jnitest SHARED ${BRIDGE_TEST_DIR}/BridgeTestNatives.cpp)
set_target_properties(blaze_jnitest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/jni)
target_compile_options(blaze_jnitest PRIVATE ${BLAZE_WARNINGS})
target_include_directories(blaze_jnitest PRIVATE ${JNI_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/Classes
                           ${PROJECT_SOURCE_DIR}/engine/include ${PROJECT_SOURCE_DIR}/engine/sdl/include
                           ${PROJECT_SOURCE_DIR}/android/jni)
target_compile_definitions(blaze_jnitest PRIVATE $<TARGET_PROPERTY:game,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(blaze_jnitest PRIVATE blaze_native SDL2::SDL2 SDL2_mixer::SDL2_mixer)

# Java classes: the drivers, two versions of the activity (one lacks "showAllJNI") and the
# app's own platform classes that need no Android (app/: the https transport).
set(JCLASSES ${PROJECT_BINARY_DIR}/jni/classes)
set(J_DRIVER ${BRIDGE_TEST_DIR}/java/driver/jp/mori/blaze/test/BridgeTest.java
             ${BRIDGE_TEST_DIR}/java/driver/jp/mori/blaze/test/HttpTest.java)
set(J_FULL ${BRIDGE_TEST_DIR}/java/full/jp/mori/blaze/AppActivity.java)
set(J_PARTIAL ${BRIDGE_TEST_DIR}/java/partial/jp/mori/blaze/AppActivity.java)
set(J_APP ${PROJECT_SOURCE_DIR}/android/java/jp/mori/blaze/HttpFetch.java)
add_custom_command(
  OUTPUT ${JCLASSES}/stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${JCLASSES}/driver ${JCLASSES}/full ${JCLASSES}/partial
          ${JCLASSES}/app
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/full ${J_FULL}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/partial ${J_PARTIAL}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/app ${J_APP}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -cp ${JCLASSES}/full
          -d ${JCLASSES}/driver ${J_DRIVER}
  COMMAND ${CMAKE_COMMAND} -E touch ${JCLASSES}/stamp
  DEPENDS ${J_DRIVER} ${J_FULL} ${J_PARTIAL} ${J_APP}
  COMMENT "Compiling the JVM bridge test classes")
add_custom_target(jni_test_classes ALL DEPENDS ${JCLASSES}/stamp)
add_dependencies(blaze_jnitest jni_test_classes)

set(JVM_TEST_ENV "")
if(BLAZE_SANITIZE)
  # The JVM is not instrumented: the sanitizer runtime must come first, and it must leave the
  # JVM's own signal handling and memory alone.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE UBSAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(JVM_TEST_ENV "LD_PRELOAD=${ASAN_RUNTIME}:${UBSAN_RUNTIME}"
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0")
endif()

# "oom": a JVM with a small heap, where a long argument cannot be made a Java string;
# "lifecycle": sound effects across the app's background and foreground events.
foreach(variant full partial oom lifecycle)
  set(activity ${variant})
  set(heap "")
  if(variant STREQUAL "oom")
    set(activity full)
    set(heap -Xmx32m)
  elseif(variant STREQUAL "lifecycle")
    set(activity full)
    set(heap -Dblaze.resources=${PROJECT_SOURCE_DIR}/Resources)
  endif()
  add_test(NAME jni_bridge_${variant}
           COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${heap} -Djava.library.path=${PROJECT_BINARY_DIR}/jni
                   -cp ${JCLASSES}/driver:${JCLASSES}/${activity} jp.mori.blaze.test.BridgeTest ${variant})
  set_tests_properties(jni_bridge_${variant} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${JVM_TEST_ENV}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method"
    TIMEOUT 120)
endforeach()

# --- The app's real activity in this JVM --------------------------------------------------
# SDL's Java activity comes from the vendored SDL release (the one the phone libraries are built
# from), reduced to its declarations: its method bodies need all of android.jar, which Debian
# does not have. Stand-ins (tests/jni/java/android-standins) give the Android classes that the
# activity and those declarations name. The real AppActivity.java compiles against them with
# every warning an error, and its share method runs.
set(SDL_JAVA_RELEASE SDL2-2.32.8)
set(SDL_JAVA_PATH android-project/app/src/main/java/org/libsdl/app)
# The pinned archives: android/deps' own look-up (BLAZE_VENDOR_DIR) where that project is
# there, else the first shared/vendor/ beside the source or a folder above it.
if(EXISTS ${PROJECT_SOURCE_DIR}/android/deps/VendorDir.cmake)
  set(BLAZE_REPO_ROOT ${PROJECT_SOURCE_DIR})
  include(${PROJECT_SOURCE_DIR}/android/deps/VendorDir.cmake)
else()
  set(BLAZE_VENDOR_DIR "")
  set(vendor_search ${PROJECT_SOURCE_DIR})
  while(NOT BLAZE_VENDOR_DIR)
    get_filename_component(parent ${vendor_search} DIRECTORY)
    if(parent STREQUAL vendor_search)
      break()
    endif()
    if(EXISTS ${parent}/shared/vendor/SHA256SUMS)
      set(BLAZE_VENDOR_DIR ${parent}/shared/vendor)
    endif()
    set(vendor_search ${parent})
  endwhile()
endif()
set(SDL_VENDOR_ARCHIVE "")
if(BLAZE_VENDOR_DIR AND EXISTS ${BLAZE_VENDOR_DIR}/${SDL_JAVA_RELEASE}.tar.gz)
  set(SDL_VENDOR_ARCHIVE ${BLAZE_VENDOR_DIR}/${SDL_JAVA_RELEASE}.tar.gz)
endif()
if(SDL_VENDOR_ARCHIVE)
  set(SDL_JAVA_DIR ${PROJECT_BINARY_DIR}/jni/sdl-java)
  set(J_ACTIVITY_CP ${JCLASSES}/standins:${JCLASSES}/sdl)
  file(GLOB_RECURSE J_STANDINS ${BRIDGE_TEST_DIR}/java/android-standins/*.java)
  set(J_DECLARATIONS ${BRIDGE_TEST_DIR}/java/tools/DeclarationsOnly.java)
  set(J_APP_ACTIVITY ${PROJECT_SOURCE_DIR}/android/java/jp/mori/blaze/AppActivity.java
                     ${PROJECT_SOURCE_DIR}/android/java/jp/mori/blaze/HttpFetch.java)
  set(J_SHARE ${BRIDGE_TEST_DIR}/java/share/jp/mori/blaze/test/ShareTest.java)
  set(ACTIVITY_JAVAC ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -cp ${J_ACTIVITY_CP})
  add_custom_command(
    OUTPUT ${JCLASSES}/activity.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${SDL_JAVA_DIR} ${JCLASSES}/standins ${JCLASSES}/sdl
            ${JCLASSES}/activity ${JCLASSES}/share
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SDL_JAVA_DIR} ${JCLASSES}/standins ${JCLASSES}/sdl
            ${JCLASSES}/activity ${JCLASSES}/share
    COMMAND ${CMAKE_COMMAND} -E chdir ${SDL_JAVA_DIR} ${CMAKE_COMMAND} -E tar xzf ${SDL_VENDOR_ARCHIVE}
            ${SDL_JAVA_RELEASE}/${SDL_JAVA_PATH}
    COMMAND ${Java_JAVA_EXECUTABLE} ${J_DECLARATIONS} ${SDL_JAVA_DIR}/${SDL_JAVA_RELEASE}/${SDL_JAVA_PATH}
            ${SDL_JAVA_DIR}/declarations
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/standins ${J_STANDINS}
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -nowarn -cp ${JCLASSES}/standins -d ${JCLASSES}/sdl
            @${SDL_JAVA_DIR}/declarations/sources.txt
    COMMAND ${ACTIVITY_JAVAC} -d ${JCLASSES}/activity ${J_APP_ACTIVITY}
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror
            -cp ${J_ACTIVITY_CP}:${JCLASSES}/activity -d ${JCLASSES}/share ${J_SHARE}
    COMMAND ${CMAKE_COMMAND} -E touch ${JCLASSES}/activity.stamp
    DEPENDS ${SDL_VENDOR_ARCHIVE} ${J_STANDINS} ${J_DECLARATIONS} ${J_APP_ACTIVITY} ${J_SHARE}
    COMMENT "Compiling the app's activity against SDL's Java declarations and Android stand-ins"
    VERBATIM)
  add_custom_target(jni_activity_classes ALL DEPENDS ${JCLASSES}/activity.stamp)
  add_dependencies(blaze_jnitest jni_activity_classes)
  # The compile of the real activity, as a test of its own (the build above makes the classes).
  add_test(NAME android_activity_javac
           COMMAND ${ACTIVITY_JAVAC} -d ${PROJECT_BINARY_DIR}/jni/activity-javac ${J_APP_ACTIVITY})
  add_test(NAME jni_activity_share
           COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=${PROJECT_BINARY_DIR}/jni
                   -cp ${JCLASSES}/share:${JCLASSES}/activity:${J_ACTIVITY_CP}
                   jp.mori.blaze.test.ShareTest ${PROJECT_BINARY_DIR}/jni/assets
                   ${PROJECT_BINARY_DIR}/jni/share-cache)
  set_tests_properties(jni_activity_share PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${JVM_TEST_ENV}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method|FAIL " TIMEOUT 60)
else()
  message(STATUS "no ${SDL_JAVA_RELEASE}.tar.gz among the pinned archives (BLAZE_VENDOR_DIR): "
                 "the app's activity is not compiled or run here")
endif()

# https through the platform: the app's HttpFetch called by the library's transport, against
# loopback servers whose certificates a test authority made at test time.
find_program(KEYTOOL_EXECUTABLE keytool HINTS ${JAVA_HOME}/bin $ENV{JAVA_HOME}/bin)
if(KEYTOOL_EXECUTABLE)
  add_test(NAME jni_platform_https
           COMMAND ${CMAKE_COMMAND} -DJAVA=${Java_JAVA_EXECUTABLE} -DKEYTOOL=${KEYTOOL_EXECUTABLE}
                   -DLIBRARY_DIR=${PROJECT_BINARY_DIR}/jni
                   -DCLASSPATH=${JCLASSES}/driver:${JCLASSES}/full:${JCLASSES}/app
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/jni/https -P ${BRIDGE_TEST_DIR}/RunHttpTest.cmake)
  set_tests_properties(jni_platform_https PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${JVM_TEST_ENV}" TIMEOUT 120)
else()
  message(STATUS "no keytool: the platform https test is not built")
endif()

# The Android project files (nothing here can build them) agree with the code they wrap.
# With Debian's aapt and framework-res.apk the manifest as the build merges it, the resources
# and the assets as the build stages them are packed into an APK (for jni_phone_asset_paths).
find_program(XMLLINT_EXECUTABLE xmllint)
find_program(AAPT_EXECUTABLE aapt)
find_file(ANDROID_FRAMEWORK_RES framework-res.apk PATHS /usr/share/android-framework-res NO_DEFAULT_PATH)
set(APK_DIR ${PROJECT_BINARY_DIR}/jni/apk)
set(aapt_args "")
if(AAPT_EXECUTABLE AND ANDROID_FRAMEWORK_RES)
  set(aapt_args -DAAPT=${AAPT_EXECUTABLE} -DFRAMEWORK_RES=${ANDROID_FRAMEWORK_RES}
      -DASSETS=${PROJECT_BINARY_DIR}/jni/assets)
else()
  message(STATUS "no aapt or framework-res.apk (Debian: aapt, android-framework-res): the APK is not packed here")
endif()
add_test(NAME android_project_files
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DXMLLINT=${XMLLINT_EXECUTABLE}
                 ${aapt_args} -DWORK_DIR=${APK_DIR} -DSDL_ARCHIVE=${SDL_VENDOR_ARCHIVE}
                 -P ${BRIDGE_TEST_DIR}/AndroidProjectCheck.cmake)
set_tests_properties(android_project_files PROPERTIES FIXTURES_SETUP phone_apk)

# --- SDL_main in a real JVM, the way SDL's activity starts the game --------------------------

# The library exports what SDL's activity and the VM look up, and nothing in it is left
# unresolved against the libraries it needs.
add_test(NAME jni_exports
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:blaze_native> -DNM=${CMAKE_NM}
                 -P ${BRIDGE_TEST_DIR}/CheckExports.cmake)

# A C program that creates the VM from libjvm, has it load the library and calls SDL_main.
find_library(JVM_LIBRARY jvm PATHS ${JAVA_HOME}/lib/server $ENV{JAVA_HOME}/lib/server NO_DEFAULT_PATH)
if(NOT JVM_LIBRARY)
  message(STATUS "libjvm.so not found: the SDL_main tests in a JVM are not built")
  return()
endif()
get_filename_component(JVM_LIBRARY_DIR ${JVM_LIBRARY} DIRECTORY)
add_executable(sdl_main_in_jvm ${BRIDGE_TEST_DIR}/SdlMainInJvm.c)
set_target_properties(sdl_main_in_jvm PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/jni
                      BUILD_RPATH ${JVM_LIBRARY_DIR})
# The project's warnings, less those that only C++ knows.
set(C_WARNINGS ${BLAZE_WARNINGS})
list(REMOVE_ITEM C_WARNINGS -Wnon-virtual-dtor -Wold-style-cast)
target_compile_options(sdl_main_in_jvm PRIVATE ${C_WARNINGS})
target_include_directories(sdl_main_in_jvm PRIVATE ${JNI_INCLUDE_DIRS})
target_link_libraries(sdl_main_in_jvm PRIVATE ${JVM_LIBRARY} ${CMAKE_DL_LIBS})
add_dependencies(sdl_main_in_jvm blaze_native jni_test_classes)

# The resource root as the APK's assets hold it (the build's stagePhoneAssets): Resources/ of
# the repository as Resources/ of the assets.
set(PHONE_ASSETS ${PROJECT_BINARY_DIR}/jni/assets/Resources)
file(MAKE_DIRECTORY ${PHONE_ASSETS})
file(GLOB resource_entries RELATIVE ${PROJECT_SOURCE_DIR}/Resources ${PROJECT_SOURCE_DIR}/Resources/*)
foreach(entry ${resource_entries})
  if(NOT EXISTS ${PHONE_ASSETS}/${entry})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/Resources/${entry} ${PHONE_ASSETS}/${entry} SYMBOLIC)
  endif()
endforeach()


set(SDL_MAIN_ENV "SDL_AUDIODRIVER=dummy" "SDL_VIDEODRIVER=dummy")
if(BLAZE_SANITIZE)
  # The runner carries the sanitizer runtime; the JVM's own signal handling and memory are left
  # alone, and its allocations (never freed before exit) are not reported as leaks.
  list(APPEND SDL_MAIN_ENV
       "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:use_sigaltstack=0:abort_on_error=1")
endif()
find_program(SQLITE3_EXECUTABLE sqlite3)
foreach(case launch round)
  add_test(NAME jni_sdl_main_${case}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:sdl_main_in_jvm>
                   -DLIBRARY=$<TARGET_FILE:blaze_native> -DCLASSPATH=${JCLASSES}/full:${JCLASSES}/app
                   -DRESOURCES=${PHONE_ASSETS} -DDATA_DIR=${PROJECT_BINARY_DIR}/jni/sdl_main_${case}
                   -DCASE=${case} -DSCRIPT=${PROJECT_SOURCE_DIR}/replays/round01.script
                   -DSQLITE3=${SQLITE3_EXECUTABLE} -P ${BRIDGE_TEST_DIR}/RunSdlMain.cmake)
  set_tests_properties(jni_sdl_main_${case} PROPERTIES ENVIRONMENT "${SDL_MAIN_ENV}" TIMEOUT 300)
endforeach()

# Every file the title, the share and the clear scenes open is in the APK's assets: the files
# the library opens (logged by a preloaded wrapper of SDL's file opening) and the pictures it
# has the activity share. (Not under the sanitizers: their runtime must come first in the
# process, before any preloaded library.)
if(AAPT_EXECUTABLE AND ANDROID_FRAMEWORK_RES AND NOT BLAZE_SANITIZE)
  add_library(blaze_open_log MODULE ${BRIDGE_TEST_DIR}/OpenLog.c)
  set_target_properties(blaze_open_log PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/jni)
  target_compile_options(blaze_open_log PRIVATE ${C_WARNINGS})
  target_link_libraries(blaze_open_log PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(sdl_main_in_jvm blaze_open_log)
  add_test(NAME jni_phone_asset_paths
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:sdl_main_in_jvm>
                   -DLIBRARY=$<TARGET_FILE:blaze_native> -DCLASSPATH=${JCLASSES}/full:${JCLASSES}/app
                   -DOPEN_LOG_LIB=$<TARGET_FILE:blaze_open_log> -DASSETS=${PROJECT_BINARY_DIR}/jni/assets
                   -DDATA_DIR=${PROJECT_BINARY_DIR}/jni/asset_paths_data -DWORK_DIR=${PROJECT_BINARY_DIR}/jni/asset_paths
                   -DREPLAY=${PROJECT_SOURCE_DIR}/replays/round20.script -DAAPT=${AAPT_EXECUTABLE}
                   -DAPK=${APK_DIR}/app.apk -P ${BRIDGE_TEST_DIR}/RunAssetPaths.cmake)
  set_tests_properties(jni_phone_asset_paths PROPERTIES ENVIRONMENT "${SDL_MAIN_ENV}"
                       FIXTURES_REQUIRED phone_apk TIMEOUT 300)
endif()
