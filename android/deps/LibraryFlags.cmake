# Included after each library's project() (CMAKE_PROJECT_INCLUDE), on top of the flags its
# toolchain file gives (which a CMAKE_*_FLAGS on the command line would replace).
# Shared libraries resolve everything at link time, and on Android are aligned for 16 KB pages.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")
if(ANDROID)
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,max-page-size=16384")
endif()
# Box2D without fused multiply-add: the same physics to the bit on every CPU.
if(PROJECT_NAME STREQUAL "box2d")
  add_compile_options(-ffp-contract=off)
endif()
