# Music player and story screen tests.
snow_add_test(music_test tests/music_test.cpp)
# The streams the player starts are observed through __wrap_al_start_duh,
# its module probes through __wrap_fork.
target_link_options(music_test PRIVATE -Wl,--wrap=al_start_duh,--wrap=fork)
snow_add_test(intro_test tests/intro_test.cpp)
# The story's copies of its lines go through __wrap_strdup, which can fail on
# demand; its music calls are observed through the wraps of the player's three.
target_link_options(intro_test PRIVATE
  -Wl,--wrap=strdup,--wrap=_Z10music_playPKc,--wrap=_Z10music_stopv,--wrap=_Z19music_buffer_refillv)
