# GeographicLib: its own CMake package where it was built and installed from its
# sources (a cross-build does that; it defines GeographicLib::GeographicLib), else
# Debian's libgeographiclib-dev, which installs a pkg-config file (geographiclib.pc)
# and no CMake package; the same target is made from it.
find_package(GeographicLib CONFIG QUIET)
if(NOT TARGET GeographicLib::GeographicLib)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GEOGRAPHICLIB REQUIRED IMPORTED_TARGET GLOBAL geographiclib)
  add_library(GeographicLib::GeographicLib ALIAS PkgConfig::GEOGRAPHICLIB)
endif()
