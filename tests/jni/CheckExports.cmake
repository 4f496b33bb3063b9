# The phone library exports SDL_main (SDL's activity calls it) and JNI_OnLoad (the VM calls it
# on loading), and every symbol it uses is found in the libraries it names (cmake -P, with
# LIBRARY and NM set).
execute_process(COMMAND ${NM} -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm cannot read ${LIBRARY}")
endif()
set(failures "")
foreach(entry SDL_main JNI_OnLoad)
  if(NOT symbols MATCHES "[0-9a-f]+ T ${entry}\n")
    string(APPEND failures "\n  ${entry} is not exported as a function")
  endif()
endforeach()
# ldd -r resolves every reference of the library as the loader would.
execute_process(COMMAND ldd -r "${LIBRARY}" OUTPUT_VARIABLE resolved ERROR_VARIABLE unresolved)
if(unresolved MATCHES "undefined symbol: ([^ \t\n]+)")
  string(APPEND failures "\n  unresolved: ${CMAKE_MATCH_1}")
endif()
if(failures)
  message(FATAL_ERROR "${LIBRARY}:${failures}")
endif()
message(STATUS "${LIBRARY} exports SDL_main and JNI_OnLoad; nothing unresolved")
