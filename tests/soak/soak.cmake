# The hour's soak of the real game under Xvfb (tests/soak/game-soak.sh):
# not a test, run by hand. `soak_tools` builds what it needs: the watching
# shim, the windowed program and its data. The shim is built with the rest,
# as the end-to-end tests count ticks with it too (tests/e2e/tickwatch.py).
find_package(Threads REQUIRED)
add_library(soak_shim MODULE tests/soak/soak_shim.c)
target_compile_options(soak_shim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(soak_shim PRIVATE PkgConfig::ALLEGRO ${CMAKE_DL_LIBS} Threads::Threads)
set_target_properties(soak_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/soak)
add_custom_target(soak_tools DEPENDS soak_shim snowgame_windowed art_data music
                                     level_level1 level_level2 level_level3 level_level4 level_level5)
