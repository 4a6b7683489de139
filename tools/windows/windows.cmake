# The Windows build, cross-compiled on Debian with tools/windows/mingw64.cmake
# (tools/windows/build.sh runs it): the game, the windowed game and the level
# editor as static GUI programs, linked with the libraries tools/windows/deps.sh
# built, and the runnable folder filled with the data the Linux build made.

set(SNOW_WINDOWS_PREFIX ${CMAKE_SOURCE_DIR}/build-windows/deps/prefix CACHE PATH
    "The Windows libraries (include/, lib/) tools/windows/deps.sh builds")
set(SNOW_NATIVE_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "The Linux build whose game/ folder holds the data the Windows game ships")

set(snow_windows_libraries aldmb dumb alleg png z)
foreach(file include/allegro.h include/aldumb.h include/png.h)
  if(NOT EXISTS ${SNOW_WINDOWS_PREFIX}/${file})
    message(FATAL_ERROR "No ${SNOW_WINDOWS_PREFIX}/${file}: run tools/windows/deps.sh first")
  endif()
endforeach()

# Every library the programs use, as one target; then only system DLLs are
# needed: -static takes in libgcc, libstdc++ and winpthread too.
add_library(snowlibs INTERFACE)
# As system headers, as on Linux: their warnings are not ours.
target_include_directories(snowlibs SYSTEM INTERFACE ${SNOW_WINDOWS_PREFIX}/include)
target_compile_definitions(snowlibs INTERFACE ALLEGRO_STATICLINK)
foreach(library ${snow_windows_libraries})
  if(NOT EXISTS ${SNOW_WINDOWS_PREFIX}/lib/lib${library}.a)
    message(FATAL_ERROR "No ${SNOW_WINDOWS_PREFIX}/lib/lib${library}.a: run tools/windows/deps.sh first")
  endif()
  target_link_libraries(snowlibs INTERFACE ${SNOW_WINDOWS_PREFIX}/lib/lib${library}.a)
endforeach()
# The library's DirectX and Win32 parts, and the shell's known folders.
target_link_libraries(snowlibs INTERFACE gdi32 winmm ole32 dxguid dinput ddraw dsound user32 kernel32
                      shell32 uuid)
add_link_options(-static)

# The Linux build's optimisation (-O2), so the game's arithmetic is compiled
# alike; the programs are shipped stripped.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-s")

# The data: the same bytes as the Linux build's runnable folder.
set(snow_native_game ${SNOW_NATIVE_DIR}/game)
if(NOT EXISTS ${snow_native_game}/data.dat)
  message(FATAL_ERROR "No ${snow_native_game}/data.dat: build the Linux game first "
                      "(cmake -S . -B build && cmake --build build)")
endif()
set(snow_copied)
foreach(file ${SNOW_GAME_FILES})
  add_custom_command(OUTPUT ${SNOW_GAME_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${snow_native_game}/${file} ${SNOW_GAME_DIR}/${file}
    DEPENDS ${snow_native_game}/${file}
    COMMENT "Copying ${file} from the Linux build"
    VERBATIM)
  list(APPEND snow_copied ${SNOW_GAME_DIR}/${file})
endforeach()
add_custom_target(game_data ALL DEPENDS ${snow_copied})

# The drawn icon, as the XPM main.cpp includes and as the programs' .ico.
set(SNOW_ICON_DIR ${SNOW_NATIVE_DIR}/icons)
include(packaging/windows/resources.cmake)
