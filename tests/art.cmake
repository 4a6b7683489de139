# Art tests: the built data.dat (kinds, sizes, cells, mask colour, font, samples),
# the generator's handling of bad sources, and a rebuild that must give the same bytes.
snow_add_test(art_test tests/art_data_test.cpp tests/art_tool_test.cpp)
target_compile_definitions(art_test PRIVATE SNOW_ART_TOOL="$<TARGET_FILE:snow_art>"
  SNOW_ART_SOURCES="${CMAKE_SOURCE_DIR}/assets/art")
add_dependencies(art_test snow_art art_data)

# The same sources give the same data.dat, byte for byte.
add_test(NAME art_rebuild_identical
  COMMAND ${CMAKE_COMMAND} -DART=$<TARGET_FILE:snow_art> -DDAT=${SNOW_DAT}
          -DSOURCES=${CMAKE_SOURCE_DIR}/assets/art -DWORK=${CMAKE_BINARY_DIR}/art_rebuild
          -DBUILT=${SNOW_GAME_DIR}/data.dat -DPACK=${CMAKE_SOURCE_DIR}/tools/art/pack.cmake
          -P ${CMAKE_SOURCE_DIR}/tools/art/check_rebuild.cmake)

# Allegro's own `dat -l` sees the 32 objects in catalogue order, each of its kind.
add_test(NAME art_dat_listing
  COMMAND ${CMAKE_COMMAND} -DDAT=${SNOW_DAT} -DBUILT=${SNOW_GAME_DIR}/data.dat
          -P ${CMAKE_SOURCE_DIR}/tools/art/check_listing.cmake)

# Every screen drawn by the game's own code over the real data: no frame
# presented shows the mask colour.
snow_add_test(art_frames_test tests/art_frames_test.cpp)
add_dependencies(art_frames_test art_data level_level1 level_level2 level_level3 level_level4 level_level5)
