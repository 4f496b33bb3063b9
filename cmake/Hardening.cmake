# The hardening Debian builds its packages with, for everything built here (the shipped
# program and the libraries linked into it): fortified libc calls, stack protector,
# position-independent executables and a read-only, fully bound relocation table. The
# sanitizer build does without: its runtime replaces those checks.
if(NOT BLAZE_SANITIZE)
  # Fortification needs the optimiser; the Debug build has none.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(-Wl,-z,relro,-z,now)
endif()
