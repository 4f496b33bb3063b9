# Runs the phone library's SDL_main in a real JVM (sdl_main_in_jvm) offscreen and checks what
# the run left: its trace, its exit and, for a first launch, the database it made.
# cmake -DRUNNER= -DLIBRARY= -DCLASSPATH= -DRESOURCES= -DDATA_DIR= -DCASE=launch|round
#       [-DSCRIPT=] [-DSQLITE3=] -P RunSdlMain.cmake
set(failures "")
# expect(WHAT CONDITION...): WHAT is a failure unless the if() condition holds.
function(expect what)
  if(NOT (${ARGN}))
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()

# A fresh writable directory: the run is a first launch.
file(REMOVE_RECURSE "${DATA_DIR}")

set(frames 120)
set(args --offscreen --trace --data-dir "${DATA_DIR}" --resources "${RESOURCES}" --seed 1)
if(CASE STREQUAL "launch")
  list(APPEND args --frames ${frames})
elseif(CASE STREQUAL "round")
  list(APPEND args --round 1 --script "${SCRIPT}")
else()
  message(FATAL_ERROR "CASE must be launch or round")
endif()

execute_process(COMMAND "${RUNNER}" "${LIBRARY}" "${CLASSPATH}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 240)
string(REGEX MATCHALL "[^\n]+" lines "${out}")

expect("SDL_main returned ${rc}" rc EQUAL 0)
expect("the JVM or a sanitizer reported a fault"
       NOT err MATCHES "WARNING in native method|FATAL ERROR in native method|runtime error:|AddressSanitizer")

# The first line that matches, with its position in the trace (-1 when none).
function(find_line regex from outvar)
  set(i 0)
  foreach(line IN LISTS lines)
    if(i GREATER_EQUAL from AND line MATCHES "${regex}")
      set(${outvar} ${i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${outvar} -1 PARENT_SCOPE)
endfunction()

# https goes through the platform (the app's Java class), and nothing was logged as an error.
find_line("\"tag\":\"http\",\"text\":\"https goes through the platform \\(jp/mori/blaze/HttpFetch\\)\"" 0 platform)
expect("no line saying that https goes through the platform" platform GREATER_EQUAL 0)
find_line("\"type\":\"log\",\"priority\":6" 0 error)
expect("an error was logged" error LESS 0)

if(CASE STREQUAL "launch")
  # A first launch opens the help scene at once and ends after the frames asked for.
  find_line("^\\{\"frame\":0,\"type\":\"scene\",\"layer\":\"HelpLayer\"\\}$" 0 first)
  expect("the help scene is not the first scene at frame 0" first GREATER_EQUAL 0)
  find_line("^\\{\"frame\":${frames},\"type\":\"exit\"\\}$" 0 exit)
  expect("no exit at frame ${frames}" exit GREATER_EQUAL 0)
  # The database exists with its one row: round 1 open, one launch counted.
  expect("no karakuri.db in the writable directory" EXISTS "${DATA_DIR}/karakuri.db")
  if(SQLITE3 AND EXISTS "${DATA_DIR}/karakuri.db")
    execute_process(COMMAND "${SQLITE3}" "${DATA_DIR}/karakuri.db" "select no, visit_cnt from user_table"
                    OUTPUT_VARIABLE row OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE sqlrc)
    expect("user_table holds '${row}', not round 1 open after one launch (1|1)"
           sqlrc EQUAL 0 AND row STREQUAL "1|1")
  endif()
else()
  # The replay reaches the goal (its sound), the round select scene follows, then the exit.
  find_line("\"type\":\"scene\",\"layer\":\"GameLayer\"" 0 game)
  expect("the game scene never ran" game GREATER_EQUAL 0)
  find_line("\"type\":\"sound\",\"file\":\"power32.wav\"" 0 goal)
  expect("the replay did not reach the goal" goal GREATER_EQUAL 0)
  set(next -1)
  if(goal GREATER_EQUAL 0)
    find_line("\"type\":\"scene\",\"layer\":\"SelectLayer\"" ${goal} next)
  endif()
  expect("no round select scene after the goal" next GREATER_EQUAL 0)
  find_line("\"type\":\"exit\"" 0 exit)
  expect("no exit line" exit GREATER_EQUAL 0)
endif()

if(failures)
  string(SUBSTRING "${out}" 0 4000 head)
  message(FATAL_ERROR "SDL_main in the JVM (${CASE}):${failures}\n--- stderr:\n${err}\n--- trace (start):\n${head}")
endif()
message(STATUS "SDL_main in the JVM (${CASE}): ok")
