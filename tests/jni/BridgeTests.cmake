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
                           ${PROJECT_SOURCE_DIR}/engine/include ${PROJECT_SOURCE_DIR}/android/jni)
target_compile_definitions(blaze_jnitest PRIVATE $<TARGET_PROPERTY:game,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(blaze_jnitest PRIVATE blaze_native)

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

# "oom": a JVM with a small heap, where a long argument cannot be made a Java string.
foreach(variant full partial oom)
  set(activity ${variant})
  set(heap "")
  if(variant STREQUAL "oom")
    set(activity full)
    set(heap -Xmx32m)
  endif()
  add_test(NAME jni_bridge_${variant}
           COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${heap} -Djava.library.path=${PROJECT_BINARY_DIR}/jni
                   -cp ${JCLASSES}/driver:${JCLASSES}/${activity} jp.mori.blaze.test.BridgeTest ${variant})
  set_tests_properties(jni_bridge_${variant} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${JVM_TEST_ENV}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method"
    TIMEOUT 120)
endforeach()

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
find_program(XMLLINT_EXECUTABLE xmllint)
add_test(NAME android_project_files
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DXMLLINT=${XMLLINT_EXECUTABLE}
                 -P ${BRIDGE_TEST_DIR}/AndroidProjectCheck.cmake)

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

# The resource root as the APK's assets hold it (Resources/): what Resources/ holds, and the
# certificate bundle.
set(PHONE_ASSETS ${PROJECT_BINARY_DIR}/jni/assets/Resources)
file(MAKE_DIRECTORY ${PHONE_ASSETS})
file(GLOB resource_entries RELATIVE ${PROJECT_SOURCE_DIR}/Resources ${PROJECT_SOURCE_DIR}/Resources/*)
foreach(entry ${resource_entries} cacert.pem)
  set(from ${PROJECT_SOURCE_DIR}/Resources/${entry})
  if(entry STREQUAL "cacert.pem")
    set(from ${PROJECT_SOURCE_DIR}/android/assets/cacert.pem)
  endif()
  if(NOT EXISTS ${PHONE_ASSETS}/${entry})
    file(CREATE_LINK ${from} ${PHONE_ASSETS}/${entry} SYMBOLIC)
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
