# Art pipeline: snow_art draws every picture, sprite, tile, the font and the
# sound effects from assets/art; tools/art/pack.cmake packs them with Allegro's
# `dat` into the runnable folder's data.dat.
find_program(SNOW_DAT dat REQUIRED)
find_package(PNG REQUIRED)

add_executable(snow_art
  tools/art/art_font.cpp
  tools/art/art_icon.cpp
  tools/art/art_image.cpp
  tools/art/art_main.cpp
  tools/art/art_scenes.cpp
  tools/art/art_sound.cpp
  tools/art/art_sprites.cpp
)
target_compile_options(snow_art PRIVATE ${SNOW_WARNINGS})
target_include_directories(snow_art PRIVATE src) # the datafile's list, src/asset_list.h
target_link_libraries(snow_art PRIVATE PNG::PNG snowsafe)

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
          ${CMAKE_SOURCE_DIR}/tools/art/asset_list.cmake ${CMAKE_SOURCE_DIR}/src/asset_list.h
  COMMENT "Drawing the art and packing data.dat"
  VERBATIM)
add_custom_target(art_data ALL DEPENDS ${SNOW_GAME_DIR}/data.dat)

# The desktop icon, the snowman's head, at every size the package installs,
# laid out as the hicolor theme is: <size>x<size>/apps/snowgame.png.
set(SNOW_ICON_SIZES 16 32 48 64 128 256)
set(SNOW_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(SNOW_ICON_FILES)
foreach(size ${SNOW_ICON_SIZES})
  list(APPEND SNOW_ICON_FILES ${SNOW_ICON_DIR}/${size}x${size}/apps/snowgame.png)
endforeach()
add_custom_command(
  OUTPUT ${SNOW_ICON_FILES}
  COMMAND snow_art --icons ${CMAKE_SOURCE_DIR}/assets/art ${SNOW_ICON_DIR}
  DEPENDS snow_art ${CMAKE_SOURCE_DIR}/assets/art/palette.txt
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(art_icons ALL DEPENDS ${SNOW_ICON_FILES})

# snow_art_export: unpacks a built data.dat into pictures and sample figures
# for review (tools/art/review.sh); not part of the game.
add_executable(snow_art_export EXCLUDE_FROM_ALL tools/art/art_export.cpp)
target_compile_options(snow_art_export PRIVATE ${SNOW_WARNINGS})
target_include_directories(snow_art_export PRIVATE src)
target_link_libraries(snow_art_export PRIVATE PkgConfig::ALLEGRO m snowsafe)
