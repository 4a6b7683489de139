# The level solver, the tolerance measure, the renderer and the proofs'
# hashes, all built on the game's real modules (snowcore). A run is a demo
# of one attempt; the levels' proofs are assets/demos/levelN.dem.
add_library(snowsim STATIC tools/solver/sim.cpp tools/solver/search.cpp)
target_include_directories(snowsim PUBLIC tools/solver)
target_compile_options(snowsim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowsim PUBLIC snowcore)
if(WIN32)
  return() # a Windows build has the model the editor solves with, and no tools
endif()

foreach(tool snow_solver snow_replay_render snow_proof_hashes snow_tolerance)
  string(REPLACE "snow_replay_" "" tool_source ${tool})
  string(REPLACE "snow_" "" tool_source ${tool_source})
  add_executable(${tool} tools/solver/${tool_source}.cpp)
  target_compile_options(${tool} PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(${tool} PRIVATE snowsim)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()

set(SNOW_PROOFS)
foreach(level 1 2 3 4 5)
  list(APPEND SNOW_PROOFS ${CMAKE_SOURCE_DIR}/assets/demos/level${level}.dem)
endforeach()

# The regression set: the proofs, the whole game in one demo (the proofs
# played one after the other), a proof played with assists and a level
# played by hand with the records, the timer and the ghost on.
set(SNOW_DEMO_SET ${SNOW_PROOFS} ${CMAKE_SOURCE_DIR}/assets/demos/game.dem
    ${CMAKE_SOURCE_DIR}/assets/demos/assists.dem ${CMAKE_SOURCE_DIR}/assets/demos/ghost-timer.dem)

# The proofs of each shipped pack's levels (assets/demos/packs/<pack>/levelN.dem),
# played with the pack in play (--levels levels/<pack>).
foreach(pack ${SNOW_PACKS})
  set(SNOW_PACK_${pack}_PROOFS)
  foreach(level ${SNOW_PACK_${pack}_LEVELS})
    list(APPEND SNOW_PACK_${pack}_PROOFS ${CMAKE_SOURCE_DIR}/assets/demos/packs/${pack}/${level}.dem)
  endforeach()
endforeach()

# After an intended change of behaviour, record the set's state hashes anew
# (assets/demos/*.dem, and each pack's proofs with its pack):
#   cmake --build <build> --target proof_hashes
set(SNOW_PACK_PROOF_HASHES)
foreach(pack ${SNOW_PACKS})
  list(APPEND SNOW_PACK_PROOF_HASHES
       COMMAND snow_proof_hashes --levels levels/${pack} ${SNOW_PACK_${pack}_PROOFS})
endforeach()
add_custom_target(proof_hashes
  ${SNOW_PACK_PROOF_HASHES}
  COMMAND snow_proof_hashes ${SNOW_DEMO_SET}
  DEPENDS snow_proof_hashes art_data level_level1 level_level2 level_level3 level_level4 level_level5
          ${SNOW_PACK_TARGETS}
  WORKING_DIRECTORY ${SNOW_GAME_DIR}
  COMMENT "Recording the proofs' state hashes"
  VERBATIM)

# The README's level pictures (docs/levels/levelN.gif and levelN-map.png, a
# pack's in docs/levels/<pack>/), drawn by the renderer:
#   cmake --build <build> --target level_gifs
set(SNOW_PACK_GIFS)
foreach(pack ${SNOW_PACKS})
  list(APPEND SNOW_PACK_GIFS
       COMMAND ${CMAKE_SOURCE_DIR}/tools/solver/render-gifs.sh --levels levels/${pack} $<TARGET_FILE:snow_replay_render>
               ${SNOW_GAME_DIR} ${CMAKE_SOURCE_DIR}/docs/levels/${pack} ${SNOW_PACK_${pack}_PROOFS})
endforeach()
add_custom_target(level_gifs
  COMMAND ${CMAKE_SOURCE_DIR}/tools/solver/render-gifs.sh $<TARGET_FILE:snow_replay_render>
          ${SNOW_GAME_DIR} ${CMAKE_SOURCE_DIR}/docs/levels ${SNOW_PROOFS}
  ${SNOW_PACK_GIFS}
  DEPENDS snow_replay_render art_data level_level1 level_level2 level_level3 level_level4 level_level5
          ${SNOW_PACK_TARGETS}
  COMMENT "Drawing the level pictures"
  VERBATIM)

# The regression set in the runnable folder (<game>/demos/levelN.dem ...), for
#   cd build/game && ./snowgame_windowed -playdemo demos/level3.dem
# and each pack's proofs in demos/<pack>/, for
#   ./snowgame_windowed -playdemo demos/longthaw/level2.dem -levels levels/longthaw
file(MAKE_DIRECTORY ${SNOW_GAME_DIR}/demos)
set(SNOW_DEMOS)
# snow_copy_demo(proof name): the demo proof copied to demos/<name>.
function(snow_copy_demo proof name)
  set(demo ${SNOW_GAME_DIR}/demos/${name})
  add_custom_command(OUTPUT ${demo}
    COMMAND ${CMAKE_COMMAND} -E copy ${proof} ${demo}
    DEPENDS ${proof}
    COMMENT "Copying the proof ${name} into the runnable folder"
    VERBATIM)
  set(SNOW_DEMOS ${SNOW_DEMOS} ${demo} PARENT_SCOPE)
endfunction()
foreach(proof ${SNOW_DEMO_SET})
  get_filename_component(name ${proof} NAME)
  snow_copy_demo(${proof} ${name})
endforeach()
foreach(pack ${SNOW_PACKS})
  foreach(proof ${SNOW_PACK_${pack}_PROOFS})
    get_filename_component(name ${proof} NAME)
    snow_copy_demo(${proof} ${pack}/${name})
  endforeach()
endforeach()
add_custom_target(demos ALL DEPENDS ${SNOW_DEMOS})
