# Where the pinned source archives of the phone build's libraries are (SHA256SUMS beside them):
# the cache variable BLAZE_VENDOR_DIR, else the environment's BLAZE_VENDOR_DIR, else the first
# shared/vendor/ found beside the repository or one of the folders above it (from a clone at
# /work/main, /work/shared/vendor). Empty when none exists: the archives are then downloaded.
# Include with BLAZE_REPO_ROOT set to the repository's root.
if(NOT DEFINED BLAZE_VENDOR_DIR OR BLAZE_VENDOR_DIR STREQUAL "")
  set(found "")
  if(DEFINED ENV{BLAZE_VENDOR_DIR} AND NOT "$ENV{BLAZE_VENDOR_DIR}" STREQUAL "")
    set(found "$ENV{BLAZE_VENDOR_DIR}")
  else()
    get_filename_component(dir "${BLAZE_REPO_ROOT}" ABSOLUTE)
    while(TRUE)
      get_filename_component(parent "${dir}" DIRECTORY)
      if(parent STREQUAL dir)
        break()
      endif()
      if(EXISTS "${parent}/shared/vendor/SHA256SUMS")
        set(found "${parent}/shared/vendor")
        break()
      endif()
      set(dir "${parent}")
    endwhile()
  endif()
  set(BLAZE_VENDOR_DIR "${found}" CACHE PATH
      "Folder of the pinned source archives (empty: download them, checked by hash)" FORCE)
endif()
if(NOT BLAZE_VENDOR_DIR STREQUAL "" AND NOT EXISTS "${BLAZE_VENDOR_DIR}/SHA256SUMS")
  message(FATAL_ERROR "BLAZE_VENDOR_DIR=${BLAZE_VENDOR_DIR} holds no SHA256SUMS")
endif()
