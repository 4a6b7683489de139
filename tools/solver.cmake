# The level solver, the replay runner and the replay renderer, all built on
# the game's real modules (snowcore).
add_library(snowsim STATIC tools/solver/sim.cpp tools/solver/search.cpp)
target_include_directories(snowsim PUBLIC tools/solver)
target_compile_options(snowsim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowsim PUBLIC snowcore)

foreach(tool snow_solver snow_replay_render snow_replay_hashes snow_tolerance)
  string(REPLACE "snow_replay_" "" tool_source ${tool})
  string(REPLACE "snow_" "" tool_source ${tool_source})
  add_executable(${tool} tools/solver/${tool_source}.cpp)
  target_compile_options(${tool} PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(${tool} PRIVATE snowsim)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()

# After an intended change of behaviour, record the replays' state hashes
# anew (assets/replays/levelN.hashes):  cmake --build <build> --target replay_hashes
set(SNOW_REPLAYS)
foreach(level 1 2 3 4 5)
  list(APPEND SNOW_REPLAYS ${CMAKE_SOURCE_DIR}/assets/replays/level${level}.txt)
endforeach()
add_custom_target(replay_hashes
  COMMAND snow_replay_hashes ${SNOW_REPLAYS}
  DEPENDS snow_replay_hashes art_data level_level1 level_level2 level_level3 level_level4 level_level5
  WORKING_DIRECTORY ${SNOW_GAME_DIR}
  COMMENT "Recording the replays' state hashes"
  VERBATIM)

# The README's level pictures (docs/levels/levelN.gif and levelN-map.png),
# drawn by the replay renderer:  cmake --build <build> --target level_gifs
add_custom_target(level_gifs
  COMMAND ${CMAKE_SOURCE_DIR}/tools/solver/render-gifs.sh $<TARGET_FILE:snow_replay_render>
          ${SNOW_GAME_DIR} ${CMAKE_SOURCE_DIR}/docs/levels ${SNOW_REPLAYS}
  DEPENDS snow_replay_render art_data level_level1 level_level2 level_level3 level_level4 level_level5
  COMMENT "Drawing the level pictures"
  VERBATIM)

# The recorded runs as demos of the game (<game>/demos/levelN.dem), made
# again whenever a run, a level or the game changes:
#   cd build/game && ./snowgame_windowed -playdemo demos/level3.dem
add_executable(snow_replay_demo tools/solver/replay_demo.cpp)
target_compile_options(snow_replay_demo PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_replay_demo PRIVATE snowsim)
set_target_properties(snow_replay_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
file(MAKE_DIRECTORY ${SNOW_GAME_DIR}/demos)
set(SNOW_DEMOS)
foreach(level 1 2 3 4 5)
  set(demo ${SNOW_GAME_DIR}/demos/level${level}.dem)
  add_custom_command(OUTPUT ${demo}
    COMMAND snow_replay_demo ${CMAKE_SOURCE_DIR}/assets/replays/level${level}.txt ${demo}
    DEPENDS snow_replay_demo ${CMAKE_SOURCE_DIR}/assets/replays/level${level}.txt
            ${CMAKE_SOURCE_DIR}/assets/levels/level${level}.txt level_level${level} art_data
    WORKING_DIRECTORY ${SNOW_GAME_DIR}
    COMMENT "Making the demo of level ${level} from its recorded run"
    VERBATIM)
  list(APPEND SNOW_DEMOS ${demo})
endforeach()
add_custom_target(demos ALL DEPENDS ${SNOW_DEMOS})
