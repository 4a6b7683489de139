# The five level sources, compiled into maps/levelN.map of the runnable folder.
foreach(level ${SNOW_LEVELS})
  snow_add_level(level${level} ${CMAKE_SOURCE_DIR}/assets/levels/level${level}.txt)
endforeach()

# Their table, beside the maps it names.
configure_file(${CMAKE_SOURCE_DIR}/assets/levels/levels.txt ${SNOW_GAME_DIR}/maps/levels.txt COPYONLY)
