# Compiles every source of the phone library (the targets it is linked from: engine, game,
# start-up, android/jni) as the
# Android build would: for aarch64, with __ANDROID__, against Android's own jni.h and
# <android/log.h> and SDL's headers as SDL's release ships them (SDL_config.h picks its Android
# configuration), with the build's own flags and warnings as errors. Syntax only: nothing links.
#   cmake -DCOMPILE_COMMANDS=build/compile_commands.json "-DTARGETS=blaze_native;game;..." -DWORK_DIR=dir
#         -DCXX=aarch64-linux-gnu-g++ -DVENDOR_DIR=dir-or-empty -DJOBS=n -P CompileForAndroid.cmake
cmake_minimum_required(VERSION 3.20)
foreach(v COMPILE_COMMANDS TARGETS WORK_DIR CXX)
  if(NOT ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
set(ANDROID_INCLUDES /usr/include/android/nativehelper /usr/include/android)
foreach(h nativehelper/jni.h android/log.h)
  if(NOT EXISTS /usr/include/android/${h})
    message(FATAL_ERROR "/usr/include/android/${h} is missing (android-libnativehelper-dev, android-liblog-dev)")
  endif()
endforeach()

# SDL's headers: the release's own, unpacked from the pinned archives; without them Debian's
# arm64 ones (libsdl2-dev:arm64).
file(MAKE_DIRECTORY ${WORK_DIR})
set(SDL_INCLUDES "")
if(VENDOR_DIR)
  foreach(pkg SDL2-2.32.8:include SDL2_image-2.8.8:include SDL2_mixer-2.8.1:include SDL2_ttf-2.24.0:)
    string(REPLACE ":" ";" parts "${pkg}")
    list(GET parts 0 name)
    list(LENGTH parts n)
    set(sub "")
    if(n GREATER 1)
      list(GET parts 1 sub)
    endif()
    if(NOT EXISTS ${WORK_DIR}/${name}/.unpacked)
      execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${VENDOR_DIR}/${name}.tar.gz
                      WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot unpack ${VENDOR_DIR}/${name}.tar.gz")
      endif()
      file(TOUCH ${WORK_DIR}/${name}/.unpacked)
    endif()
    list(APPEND SDL_INCLUDES ${WORK_DIR}/${name}/${sub})
  endforeach()
elseif(EXISTS /usr/include/aarch64-linux-gnu/SDL2/_real_SDL_config.h)
  set(SDL_INCLUDES /usr/include/SDL2)
else()
  message(FATAL_ERROR "no SDL headers: neither the pinned archives nor libsdl2-dev:arm64")
endif()

set(extra "-D__ANDROID__")
foreach(dir ${ANDROID_INCLUDES} ${SDL_INCLUDES})
  string(APPEND extra " -isystem ${dir}")
endforeach()

file(READ ${COMPILE_COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
set(files 0)
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  string(JSON command GET "${json}" ${i} command)
  # The object's path names its target: ".../CMakeFiles/<target>.dir/...".
  if(NOT command MATCHES " -o ([^ ]*/)?CMakeFiles/([^/ ]+)\\.dir/" OR NOT CMAKE_MATCH_2 IN_LIST TARGETS)
    continue()
  endif()
  # The build's flags, less the compiler, the output and the host's own SDL, JDK and
  # sanitizer flags.
  string(FIND "${command}" " " first)  # (REGEX REPLACE would apply "^" again after each match)
  string(SUBSTRING "${command}" ${first} -1 flags)
  string(REGEX REPLACE " -o [^ ]+" "" flags "${flags}")
  string(REGEX REPLACE " -c [^ ]+" "" flags "${flags}")
  foreach(pass 1 2)  # neighbouring matches share the space between them
    string(REGEX REPLACE " -(I|isystem ?)[^ ]*/(SDL2|jvm/[^ ]*)( |$)" " " flags "${flags}")
  endforeach()
  string(REGEX REPLACE " -f(no-)?sanitize[^ ]*" "" flags "${flags}")
  string(REGEX REPLACE " -fno-omit-frame-pointer" "" flags "${flags}")
  string(APPEND lines "${CXX} -fsyntax-only ${extra} ${flags} ${file}\n")
  math(EXPR files "${files} + 1")
endforeach()
if(files LESS 4)
  message(FATAL_ERROR "only ${files} sources of ${TARGETS} in ${COMPILE_COMMANDS}")
endif()
file(WRITE ${WORK_DIR}/commands.txt "${lines}")
# Each line is a shell command as compile_commands.json quotes it; xargs runs them side by side.
execute_process(COMMAND xargs -P ${JOBS} -d "\n" -n 1 sh -c "eval \"\$0\""
                INPUT_FILE ${WORK_DIR}/commands.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the phone library does not compile with Android's headers (commands in ${WORK_DIR}/commands.txt)")
endif()
message(STATUS "${files} sources of ${TARGETS} compile for aarch64 with Android's headers")
