# The layers hold by construction, checked at every build (target layer_check) and as the
# ctest test "layers":
# - no game source (Classes/), no source of the shared start-up (app/) and no source or header
#   of the engine core includes a third-party header (SDL, curl, fontconfig, libpng, CLI11) or a
#   backend library's header (engine/sdl/, engine/curl/, engine/PngReader.h); curl's,
#   fontconfig's, libpng's and CLI11's headers sit on the compiler's default path, which is why
#   the sources are read as well;
# - the game's compile commands carry no include path but the game's and the core's own (Box2D's
#   and SQLite's headers are on the default path), the start-up's those and its own, the core's
#   none but its own;
# - a program made of the whole game archive (every object, so every reference must resolve)
#   links against the core, Box2D and SQLite and needs no other shared library than those and
#   the C and C++ runtimes; one made of the whole core needs only the runtimes.
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... [-DGAME_PROBE=exe -DCORE_PROBE=exe] -P CheckLayers.cmake
set(forbidden_include
    "#[ \t]*include[ \t]*[<\"](SDL[A-Za-z0-9_]*\\.h|SDL2/|curl/|fontconfig/|png\\.h|pngconf\\.h|CLI/|engine/sdl/|engine/curl/|engine/PngReader\\.h)")

# The pattern itself must catch what it is for.
foreach(line "#include <SDL.h>" "#  include \"SDL_image.h\"" "#include <curl/curl.h>"
             "#include <fontconfig/fontconfig.h>" "#include <SDL2/SDL.h>" "#include <png.h>"
             "#include \"engine/sdl/SdlBackend.h\"" "#include \"engine/PngReader.h\""
             "#include \"engine/curl/Curl.h\"" "#include <CLI/CLI.hpp>")
  if(NOT line MATCHES "${forbidden_include}")
    message(FATAL_ERROR "layer check: its pattern misses '${line}'")
  endif()
endforeach()

set(failures "")
file(GLOB_RECURSE sources ${SOURCE_DIR}/Classes/*.cpp ${SOURCE_DIR}/Classes/*.h
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/engine/include/*.h ${SOURCE_DIR}/engine/src/*.cpp ${SOURCE_DIR}/engine/src/*.h)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "layer check: no sources under ${SOURCE_DIR}/Classes")
endif()
foreach(src ${sources})
  file(STRINGS ${src} lines REGEX "${forbidden_include}")
  foreach(line ${lines})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${src})
    string(APPEND failures "  ${rel}: ${line}\n")
  endforeach()
endforeach()

# The compile commands of the game and of the core: only their own include paths.
set(db ${BINARY_DIR}/compile_commands.json)
if(NOT EXISTS ${db})
  message(FATAL_ERROR "layer check: ${db} missing (CMAKE_EXPORT_COMPILE_COMMANDS)")
endif()
set(game_paths "^(${SOURCE_DIR}/Classes|${SOURCE_DIR}/engine/include)/?$")
set(app_paths "^(${SOURCE_DIR}/app|${SOURCE_DIR}/Classes|${SOURCE_DIR}/engine/include)/?$")
set(core_paths "^(${SOURCE_DIR}/engine/include|${SOURCE_DIR}/engine/src)/?$")
file(READ ${db} json)
string(JSON entries LENGTH "${json}")
math(EXPR last "${entries} - 1")
set(game_commands 0)
set(core_commands 0)
set(app_commands 0)
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  if(file MATCHES "^${SOURCE_DIR}/Classes/")
    set(allowed "${game_paths}")
    math(EXPR game_commands "${game_commands} + 1")
  elseif(file MATCHES "^${SOURCE_DIR}/app/")
    set(allowed "${app_paths}")
    math(EXPR app_commands "${app_commands} + 1")
  elseif(file MATCHES "^${SOURCE_DIR}/engine/src/")
    set(allowed "${core_paths}")
    math(EXPR core_commands "${core_commands} + 1")
  else()
    continue()
  endif()
  string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
  if(no_command)
    string(JSON command GET "${json}" ${i} arguments)
  endif()
  separate_arguments(args UNIX_COMMAND "${command}")
  set(takes_path FALSE)
  foreach(arg ${args})
    set(path "")
    if(takes_path)
      set(path "${arg}")
    elseif(arg MATCHES "^-(I|isystem|iquote|idirafter)(.+)$")
      set(path "${CMAKE_MATCH_2}")
    endif()
    if(NOT path STREQUAL "" AND NOT path MATCHES "${allowed}")
      string(APPEND failures "  ${file}: include path ${path}\n")
    endif()
    set(takes_path FALSE)
    if(arg MATCHES "^-(I|isystem|iquote|idirafter)$")
      set(takes_path TRUE)
    endif()
  endforeach()
endforeach()
if(game_commands EQUAL 0 OR core_commands EQUAL 0 OR app_commands EQUAL 0)
  message(FATAL_ERROR "layer check: no compile command for a game, start-up or core source in ${db}")
endif()

# The shared libraries a probe needs: the runtimes, the sanitizers' and the allowed ones.
set(runtime "^(libstdc\\+\\+|libm|libgcc_s|libc|libpthread|libdl|librt|libasan|libubsan|ld-linux[-a-z0-9_]*)\\.so")
function(check_needed probe allowed what)
  if(NOT probe)
    return()
  endif()
  execute_process(COMMAND objdump -p ${probe} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layer check: objdump -p ${probe} failed")
  endif()
  string(REGEX MATCHALL "NEEDED[ \t]+[^\n]+" needed "${dump}")
  foreach(entry ${needed})
    string(REGEX REPLACE "NEEDED[ \t]+" "" lib "${entry}")
    if(NOT lib MATCHES "${runtime}" AND NOT (allowed AND lib MATCHES "${allowed}"))
      string(APPEND failures "  ${what} needs ${lib}\n")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_needed("${GAME_PROBE}" "^(libbox2d|libsqlite3)\\.so" "the whole game archive")
check_needed("${CORE_PROBE}" "" "the whole engine core archive")

if(failures)
  message(FATAL_ERROR "the game, the start-up or the engine core reaches a library outside its layer:\n${failures}")
endif()
message(STATUS "layers hold: ${count} sources read, ${game_commands} game, ${app_commands} start-up and "
               "${core_commands} core compile commands checked")
