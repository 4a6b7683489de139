# What the game ships beside its programs, as paths in the runnable folder:
# data.dat, the levels and their table, the music and the level packs. The
# rules that make them are in tools/*.cmake and assets/*/; a Windows build
# copies these same files from the Linux build (tools/windows/windows.cmake).
set(SNOW_LEVELS 1 2 3 4 5)
set(SNOW_MODULES dolocron.xm monster.it intro.xm breeze.xm terror.xm battle.xm)
set(SNOW_PACKS longthaw)
set(SNOW_PACK_longthaw_LEVELS level1 level2 level3)

set(SNOW_GAME_FILES data.dat maps/levels.txt)
foreach(level ${SNOW_LEVELS})
  list(APPEND SNOW_GAME_FILES maps/level${level}.map)
endforeach()
foreach(module ${SNOW_MODULES})
  list(APPEND SNOW_GAME_FILES music/${module})
endforeach()
foreach(pack ${SNOW_PACKS})
  list(APPEND SNOW_GAME_FILES levels/${pack}/levels.txt)
  foreach(level ${SNOW_PACK_${pack}_LEVELS})
    list(APPEND SNOW_GAME_FILES levels/${pack}/${level}.map)
  endforeach()
endforeach()
