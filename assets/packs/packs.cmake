# The level packs that ship with the game: each pack's table and level texts
# in assets/packs/<pack>/, compiled into levels/<pack>/ of the runnable folder
# (levelN.map beside levels.txt, as the table names them). Their proofs are
# assets/demos/packs/<pack>/levelN.dem (tools/solver.cmake). The packs and
# their levels are listed in assets/assets.cmake.

set(SNOW_PACK_TARGETS) # every pack's maps, for the rules that play them
foreach(pack ${SNOW_PACKS})
  foreach(level ${SNOW_PACK_${pack}_LEVELS})
    snow_compile_level(pack_${pack}_${level} ${CMAKE_SOURCE_DIR}/assets/packs/${pack}/${level}.txt
                       ${SNOW_GAME_DIR}/levels/${pack}/${level}.map)
    list(APPEND SNOW_PACK_TARGETS pack_${pack}_${level})
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/assets/packs/${pack}/levels.txt ${SNOW_GAME_DIR}/levels/${pack}/levels.txt
                 COPYONLY)
endforeach()
