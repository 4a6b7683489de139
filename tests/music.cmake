# Music player and story screen tests.
snow_add_test(music_test tests/music_test.cpp)
snow_add_test(intro_test tests/intro_test.cpp)
# The story's copies of its lines go through __wrap_strdup, which can fail on demand.
target_link_options(intro_test PRIVATE -Wl,--wrap=strdup)
