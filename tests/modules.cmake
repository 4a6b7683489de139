# Module checks: the writer on small songs, and the game's six modules through DUMB, xmp and openmpt123.
snow_add_test(modules_writer_test tests/modules_writer_test.cpp)
target_compile_definitions(modules_writer_test PRIVATE SNOW_MODWRITER="$<TARGET_FILE:snow_modwriter>")
add_dependencies(modules_writer_test snow_modwriter)

snow_add_test(modules_test tests/modules_test.cpp)
target_compile_definitions(modules_test PRIVATE SNOW_MUSIC_MANIFEST_DIR="${SNOW_MUSIC_MANIFEST_DIR}"
                                                SNOW_MODWRITER="$<TARGET_FILE:snow_modwriter>")
add_dependencies(modules_test music snow_modwriter)
