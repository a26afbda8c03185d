# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix threads), used by
# scripts/windows.sh for the libraries it builds and for the program.
# CHEHENG_WINDOWS_PREFIXES (a ;-list, or the environment variable of that name,
# :-separated) names the folders the Windows libraries were installed into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

if(NOT CHEHENG_WINDOWS_PREFIXES AND DEFINED ENV{CHEHENG_WINDOWS_PREFIXES})
  string(REPLACE ":" ";" CHEHENG_WINDOWS_PREFIXES "$ENV{CHEHENG_WINDOWS_PREFIXES}")
endif()
# Try-compile projects see the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CHEHENG_WINDOWS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${CHEHENG_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows libraries' files only, never this machine's.
set(pkg_config_dirs)
foreach(prefix IN LISTS CHEHENG_WINDOWS_PREFIXES)
  list(APPEND pkg_config_dirs "${prefix}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# GCC 12's -Wrestrict and -Warray-bounds give false alarms inside libstdc++'s string
# code at -O3 (an inlined replace seen as overlapping copies of 2^63 bytes); release
# builds take -O2, as Debian's own packages do.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")

# Qt's tools (moc, rcc, uic) run on this machine: Debian's qt6-base-dev-tools, of
# the same version as the Qt built for Windows.
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
