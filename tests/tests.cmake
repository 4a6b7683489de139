find_package(GTest REQUIRED)
include(GoogleTest)

# Test levels and the running guide, for the tests and the benchmarks.
add_library(snowplay STATIC tests/support/test_play.cpp)
target_include_directories(snowplay PUBLIC tests/support)
target_compile_options(snowplay PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowplay PUBLIC snowcore)

# Shared test support: a headless Allegro fixture over the game's real data,
# and the recorder of the sounds played (for tests that wrap play_sample).
add_library(snowtest STATIC tests/support/allegro_fixture.cpp tests/support/sound_recorder.cpp)
target_link_libraries(snowtest PUBLIC snowplay GTest::gtest GTest::gtest_main)
target_include_directories(snowtest PUBLIC tests/support)
target_compile_definitions(snowtest PUBLIC SNOW_GAME_DIR="${SNOW_GAME_DIR}"
  SNOW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SNOW_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")

# snow_add_test(name sources...): one GoogleTest program, each case a CTest test.
function(snow_add_test name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(${name} PRIVATE snowtest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${SNOW_GAME_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

include(tests/shell.cmake)
include(tests/map.cmake)
include(tests/music.cmake)
include(tests/effects.cmake)
include(tests/collapse.cmake)
include(tests/modules.cmake)
include(tests/hazards.cmake)
include(tests/art.cmake)
include(tests/levels.cmake)
include(tests/editor.cmake)
include(tests/demo.cmake)
include(tests/e2e.cmake)
include(tests/input.cmake)
include(tests/robust.cmake)
include(tests/package.cmake)
include(tests/settings.cmake)
include(tests/gamepad.cmake)
include(tests/records.cmake)
include(tests/ghost.cmake)
include(tests/display.cmake)
include(tests/windows_build.cmake)
include(tests/windows.cmake)
