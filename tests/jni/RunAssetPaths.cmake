cmake_policy(VERSION 3.20)
# Every file the phone library opens in the title, the share and the clear scenes is in the
# APK's assets. The library runs in a JVM (sdl_main_in_jvm) on the assets folder as the build
# stages it, with OpenLog preloaded; what it opens under that folder, and the pictures it asks
# the activity to share, must be in the APK that android_project_files packed.
# cmake -DRUNNER= -DLIBRARY= -DCLASSPATH= -DOPEN_LOG_LIB= -DASSETS= -DDATA_DIR= -DWORK_DIR=
#       -DREPLAY= -DAAPT= -DAPK= -P RunAssetPaths.cmake
file(REMOVE_RECURSE "${WORK_DIR}" "${DATA_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(log "${WORK_DIR}/opened.txt")
set(failures "")

# SCRIPT_LINES: the script, one "FRAME COMMAND" per element; further arguments go to SDL_main.
function(run name script_lines)
  list(JOIN script_lines "\n" text)
  file(WRITE "${WORK_DIR}/${name}.script" "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_PRELOAD=${OPEN_LOG_LIB}" "BLAZE_OPEN_LOG=${log}"
                          "${RUNNER}" "${LIBRARY}" "${CLASSPATH}" --offscreen --trace --seed 1
                          --icon-server http://127.0.0.1:9 --data-dir "${DATA_DIR}"
                          --resources "${ASSETS}/Resources" --script "${WORK_DIR}/${name}.script" ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 240)
  file(WRITE "${WORK_DIR}/${name}.trace" "${out}")
  if(NOT rc EQUAL 0)
    set(failures "${failures}\n  the ${name} run ended with ${rc}: ${err}" PARENT_SCOPE)
  endif()
endfunction()

# The first launch (help), the second (the title, its share button), a replay of the last round
# to the clear scene and its share button.
run(help "3 quit")
run(title "5 wait-http;90 touch 256 163;150 quit")
file(STRINGS "${REPLAY}" replay REGEX "^[0-9]+ touch")
run(clear "${replay};4020 touch 242 39;4080 quit" --round 20)

foreach(scene help title clear)
  file(READ "${WORK_DIR}/${scene}.trace" trace)
  set(layer TitleLayer)
  if(scene STREQUAL "help")
    set(layer HelpLayer)
  elseif(scene STREQUAL "clear")
    set(layer ClearLayer)
  endif()
  if(NOT trace MATCHES "\"type\":\"scene\",\"layer\":\"${layer}\"")
    string(APPEND failures "\n  the ${scene} run never showed ${layer}")
  endif()
endforeach()

# The paths: opened under the assets folder, and the share pictures (relative to Resources/).
set(opened "")
if(EXISTS "${log}")
  file(STRINGS "${log}" opened)
else()
  string(APPEND failures "\n  no file was opened (is OpenLog preloaded?)")
endif()
set(wanted "")
foreach(path IN LISTS opened)
  string(FIND "${path}" "${ASSETS}/" at)
  string(FIND "${path}" "${DATA_DIR}" in_data)
  if(at EQUAL 0)
    string(LENGTH "${ASSETS}/" n)
    string(SUBSTRING "${path}" ${n} -1 relative)
    list(APPEND wanted "${relative}")
  elseif(NOT in_data EQUAL 0)
    string(APPEND failures "\n  ${path} is opened, which is not among the app's own files")
  endif()
endforeach()
file(READ "${WORK_DIR}/title.trace" title)
file(READ "${WORK_DIR}/clear.trace" clear)
set(shares 0)
foreach(trace IN ITEMS "${title}" "${clear}")
  string(REGEX MATCHALL "\"method\":\"btnTweete\",\"args\":\\[\"[^\"]*\",\"[^\"]+\"\\]" calls "${trace}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE ".*,\"([^\"]+)\"\\]$" "\\1" picture "${call}")
    list(APPEND wanted "Resources/${picture}")
    math(EXPR shares "${shares} + 1")
  endforeach()
endforeach()
if(NOT shares EQUAL 2)
  string(APPEND failures "\n  ${shares} share calls, not the title's and the clear scene's")
endif()
list(REMOVE_DUPLICATES wanted)
list(LENGTH wanted count)

execute_process(COMMAND "${AAPT}" list "${APK}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  string(APPEND failures "\n  aapt cannot list ${APK}")
endif()
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
foreach(path IN LISTS wanted)
  if(NOT "assets/${path}" IN_LIST entries)
    string(APPEND failures "\n  assets/${path} is opened on the phone but not in the APK")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "the APK's assets lack what the game opens:${failures}")
endif()
message(STATUS "all ${count} files the title, share and clear scenes open are in the APK's assets")
