# Art pipeline: snow_art draws every picture, sprite, tile, the font and the
# sound effects from assets/art; tools/art/pack.cmake packs them with Allegro's
# `dat` into the runnable folder's data.dat.
find_program(SNOW_DAT dat REQUIRED)

add_executable(snow_art
  tools/art/art_font.cpp
  tools/art/art_image.cpp
  tools/art/art_main.cpp
  tools/art/art_scenes.cpp
  tools/art/art_sound.cpp
  tools/art/art_sprites.cpp
)
target_compile_options(snow_art PRIVATE ${SNOW_WARNINGS})

set(SNOW_ART_SOURCES
  ${CMAKE_SOURCE_DIR}/assets/art/palette.txt
  ${CMAKE_SOURCE_DIR}/assets/art/font.txt
)
set(SNOW_ART_OUT ${CMAKE_BINARY_DIR}/art)

add_custom_command(
  OUTPUT ${SNOW_GAME_DIR}/data.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SNOW_ART_OUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SNOW_ART_OUT}
  COMMAND snow_art ${CMAKE_SOURCE_DIR}/assets/art ${SNOW_ART_OUT}
  COMMAND ${CMAKE_COMMAND} -DDAT=${SNOW_DAT} -DSRC=${SNOW_ART_OUT} -DOUT=${SNOW_GAME_DIR}/data.dat
          -P ${CMAKE_SOURCE_DIR}/tools/art/pack.cmake
  DEPENDS snow_art ${SNOW_ART_SOURCES} ${CMAKE_SOURCE_DIR}/tools/art/pack.cmake
  COMMENT "Drawing the art and packing data.dat"
  VERBATIM)
add_custom_target(art_data ALL DEPENDS ${SNOW_GAME_DIR}/data.dat)

# snow_art_export: unpacks a built data.dat into pictures and sample figures
# for review (tools/art/review.sh); not part of the game.
add_executable(snow_art_export EXCLUDE_FROM_ALL tools/art/art_export.cpp)
target_compile_options(snow_art_export PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_art_export PRIVATE PkgConfig::ALLEGRO m)
