# The build machine's own compilers standing in for the Android NDK's toolchain, to prove the
# phone build here: like the NDK's file it cross-compiles (CMAKE_CROSSCOMPILING), and every
# find_* and find_package looks only under the find roots (the NDK: its sysroot; here an empty
# stand-in sysroot) plus what the build appends to CMAKE_FIND_ROOT_PATH (the dependency
# prefix), never in /usr. The compiler still uses its own C and C++ libraries, as the NDK's does.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/host-standin.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
# The phone build's CMake path is taken (android/AndroidDependencies.cmake); the code under
# __ANDROID__ is not compiled.
set(BLAZE_ANDROID_STANDIN ON)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Nothing is ever found in it: zlib and every other library come from the dependency prefix.
list(APPEND CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_LIST_DIR}/host-standin-sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The library is linked as the NDK links it: nothing left unresolved.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--no-undefined")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,--no-undefined")
