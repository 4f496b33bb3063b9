# blaze_tool_test(NAME -DPROGRAM=... -DARGS=... ...): a test that runs a tool program as a person
# runs it, in an empty directory of its own, and checks what it did (RunProgram.cmake says what
# can be checked).
include_guard(GLOBAL)
function(blaze_tool_test name)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name} ${ARGN}
           -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunProgram.cmake)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 300)
endfunction()
