# Cross-compiles Kelvane for 64-bit Windows with mingw-w64. The whole program,
# against the Qt that scripts/windows-qt builds:
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=scripts/windows-toolchain.cmake \
#     -DKELVANE_QT_WINDOWS="$(scripts/windows-qt | tail -n1)"
# The core and its tests alone, without Qt:
#   cmake -S . -B build-windows-core -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=scripts/windows-toolchain.cmake -DKELVANE_UI=OFF
# The Qt prefix may also come from the environment variable KELVANE_QT_WINDOWS.
# Programs that the build runs (generators, tests) run under wine, through
# scripts/wine-run.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: their runtime has std::thread, and Qt was built with them.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile runs this file again without the cache, so the prefix is handed
# on through the environment.
if(KELVANE_QT_WINDOWS)
  set(ENV{KELVANE_QT_WINDOWS} "${KELVANE_QT_WINDOWS}")
elseif(DEFINED ENV{KELVANE_QT_WINDOWS})
  set(KELVANE_QT_WINDOWS "$ENV{KELVANE_QT_WINDOWS}")
endif()
if(KELVANE_QT_WINDOWS)
  set(KELVANE_QT_WINDOWS "${KELVANE_QT_WINDOWS}" CACHE PATH "Qt for Windows prefix")
endif()

set(KELVANE_MINGW_SYSROOT /usr/x86_64-w64-mingw32)

# Libraries, headers and packages come only from the sysroot and Qt for
# Windows: otherwise the host's leak in. Programs are the host's.
set(CMAKE_FIND_ROOT_PATH "${KELVANE_MINGW_SYSROOT}" ${KELVANE_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs that the build and the tests run go through wine, with
# Qt's DLLs on their path when there is a Qt.
get_filename_component(_kelvane_scripts "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
if(KELVANE_QT_WINDOWS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;KELVANE_WINE_DLLS=${KELVANE_QT_WINDOWS}/bin;${_kelvane_scripts}/wine-run")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_kelvane_scripts}/wine-run")
endif()

if(KELVANE_QT_WINDOWS)
  # moc, rcc and uic are the host's Qt of the same version.
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt with the code generators")
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
    OUTPUT_VARIABLE _kelvane_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_kelvane_multiarch)
    set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/${_kelvane_multiarch}/cmake" CACHE PATH "Host Qt's CMake folder")
  endif()
endif()
