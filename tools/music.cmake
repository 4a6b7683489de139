# Music pipeline: our own module writer builds every tracker module of the game from its song source.

add_executable(snow_modwriter
  tools/music/modwriter.cpp
  tools/music/song_parse.cpp
  tools/music/synth.cpp
  tools/music/xm_write.cpp
  tools/music/it_write.cpp
)
target_compile_options(snow_modwriter PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_modwriter PRIVATE snowsafe)

# A listening aid: renders a module through DUMB to a WAV file (not part of the game).
add_executable(snow_modrender EXCLUDE_FROM_ALL tools/music/modrender.cpp)
target_compile_options(snow_modrender PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_modrender PRIVATE ${DUMB_LIBRARY} m snowsafe)

# What the writer says it wrote (channels, patterns, orders, length); the module tests compare it
# with what other players read.
set(SNOW_MUSIC_MANIFEST_DIR ${CMAKE_BINARY_DIR}/music-manifest)
file(MAKE_DIRECTORY ${SNOW_MUSIC_MANIFEST_DIR})

# SNOW_MODULES: assets/assets.cmake.
set(snow_module_outputs)
foreach(module ${SNOW_MODULES})
  get_filename_component(song ${module} NAME_WE)
  set(source ${CMAKE_SOURCE_DIR}/assets/music/${song}.song)
  set(output ${SNOW_GAME_DIR}/music/${module})
  set(manifest ${SNOW_MUSIC_MANIFEST_DIR}/${module}.txt)
  add_custom_command(
    OUTPUT ${output} ${manifest}
    COMMAND snow_modwriter ${source} ${output} ${manifest}
    DEPENDS ${source} snow_modwriter
    COMMENT "Writing music/${module}"
    VERBATIM)
  list(APPEND snow_module_outputs ${output} ${manifest})
endforeach()
add_custom_target(music ALL DEPENDS ${snow_module_outputs})
