# Included right after project() when the phone app is built (app/build.gradle passes it as
# CMAKE_PROJECT_blaze_INCLUDE): the libraries the game needs, built for the ABI being built,
# are found under BLAZE_ANDROID_DEPS/<abi> (include/, lib/, lib/cmake/, lib/pkgconfig/).
# A stand-in toolchain (cmake/toolchains/host-standin.cmake) takes the same path on the host.
if(NOT ANDROID AND NOT BLAZE_ANDROID_STANDIN)
  return()
endif()
# The stand-in configures what Android configures: the phone's library only.
if(BLAZE_ANDROID_STANDIN)
  set(BLAZE_PHONE_ONLY ON)
endif()
if(NOT BLAZE_ANDROID_DEPS)
  message(FATAL_ERROR "BLAZE_ANDROID_DEPS is not set: the folder of the libraries built per ABI")
endif()
set(BLAZE_ANDROID_PREFIX "${BLAZE_ANDROID_DEPS}/${ANDROID_ABI}")
if(NOT IS_DIRECTORY "${BLAZE_ANDROID_PREFIX}")
  message(FATAL_ERROR "no libraries for ${ANDROID_ABI} in ${BLAZE_ANDROID_PREFIX}")
endif()
# The NDK's toolchain confines find_* to its sysroot: the prefix is added as another root.
list(APPEND CMAKE_FIND_ROOT_PATH "${BLAZE_ANDROID_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${BLAZE_ANDROID_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${BLAZE_ANDROID_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
