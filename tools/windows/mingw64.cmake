# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SNOW_MINGW x86_64-w64-mingw32)
# The POSIX-threads flavour: the game loads its datafile on a std::thread,
# which the win32-threads flavour of GCC 12 does not have.
set(CMAKE_C_COMPILER ${SNOW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SNOW_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SNOW_MINGW}-windres)
set(CMAKE_AR ${SNOW_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SNOW_MINGW}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the toolchain's own folder and from the
# dependencies' prefix (CMAKE_PREFIX_PATH), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SNOW_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
