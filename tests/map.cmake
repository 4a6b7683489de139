# map tests: the map file, the grid and power-ups, the snowman, the level tools.
snow_add_test(map_test tests/map_file_test.cpp tests/map_grid_test.cpp tests/map_powerup_test.cpp)
target_link_libraries(map_test PRIVATE snowcore)
snow_add_test(player_test tests/player_move_test.cpp tests/player_display_test.cpp)
target_link_libraries(player_test PRIVATE snowcore)

# The test levels go through the same rule as the game's levels.
set(SNOW_BUILT_TEST_LEVELS ${CMAKE_BINARY_DIR}/test-levels)
foreach(level flat pit powerups)
  snow_compile_level(test_level_${level} ${CMAKE_SOURCE_DIR}/tests/data/levels/${level}.txt
                     ${SNOW_BUILT_TEST_LEVELS}/${level}.map)
endforeach()

snow_add_test(map_tools_test tests/map_tools_test.cpp)
add_dependencies(map_tools_test snow_level_compile snow_level_print test_level_flat)
target_compile_definitions(map_tools_test PRIVATE
  SNOW_LEVEL_COMPILE="$<TARGET_FILE:snow_level_compile>"
  SNOW_LEVEL_PRINT="$<TARGET_FILE:snow_level_print>"
  SNOW_TEST_LEVELS="${CMAKE_SOURCE_DIR}/tests/data/levels"
  SNOW_BUILT_TEST_LEVELS="${SNOW_BUILT_TEST_LEVELS}")
