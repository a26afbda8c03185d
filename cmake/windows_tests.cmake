# A Windows build made on Linux (scripts/windows.sh): ctest runs its programs under
# Wine through tests/windows/wine_run.sh, with the Windows libraries on the path and
# a Wine prefix of the build's own (windows.sh makes it before the tests run).
find_program(CHEHENG_WINE NAMES wine REQUIRED)
set(CHEHENG_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(runtime_dir "${runtime}" DIRECTORY)
set(dll_dirs "${CMAKE_BINARY_DIR}/bin" "${runtime_dir}" "/usr/x86_64-w64-mingw32/lib")
foreach(prefix IN LISTS CHEHENG_WINDOWS_PREFIXES)
  list(APPEND dll_dirs "${prefix}/bin")
endforeach()
list(TRANSFORM dll_dirs PREPEND "Z:")
list(JOIN dll_dirs ";" CHEHENG_WINE_DLL_PATH)
configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine_run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine_run.sh)
