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
                           ${PROJECT_SOURCE_DIR}/engine/include)
target_compile_definitions(blaze_jnitest PRIVATE $<TARGET_PROPERTY:game,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(blaze_jnitest PRIVATE blaze_native)

# Java classes: the driver, and two versions of the activity (one lacks "showAllJNI").
set(JCLASSES ${PROJECT_BINARY_DIR}/jni/classes)
set(J_DRIVER ${BRIDGE_TEST_DIR}/java/driver/jp/mori/blaze/test/BridgeTest.java)
set(J_FULL ${BRIDGE_TEST_DIR}/java/full/jp/mori/blaze/AppActivity.java)
set(J_PARTIAL ${BRIDGE_TEST_DIR}/java/partial/jp/mori/blaze/AppActivity.java)
add_custom_command(
  OUTPUT ${JCLASSES}/stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${JCLASSES}/driver ${JCLASSES}/full ${JCLASSES}/partial
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/full ${J_FULL}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${JCLASSES}/partial ${J_PARTIAL}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -cp ${JCLASSES}/full
          -d ${JCLASSES}/driver ${J_DRIVER}
  COMMAND ${CMAKE_COMMAND} -E touch ${JCLASSES}/stamp
  DEPENDS ${J_DRIVER} ${J_FULL} ${J_PARTIAL}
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

foreach(variant full partial)
  add_test(NAME jni_bridge_${variant}
           COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=${PROJECT_BINARY_DIR}/jni
                   -cp ${JCLASSES}/driver:${JCLASSES}/${variant} jp.mori.blaze.test.BridgeTest ${variant})
  set_tests_properties(jni_bridge_${variant} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${JVM_TEST_ENV}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method"
    TIMEOUT 120)
endforeach()

# The Android project files (nothing here can build them) agree with the code they wrap.
find_program(XMLLINT_EXECUTABLE xmllint)
add_test(NAME android_project_files
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DXMLLINT=${XMLLINT_EXECUTABLE}
                 -P ${BRIDGE_TEST_DIR}/AndroidProjectCheck.cmake)
