# The player's settings: parsing, warnings, and what each changes (keys,
# scale, volumes). play_sample and the music stream's start are wrapped to
# see the volumes they get.
snow_add_test(settings_test tests/settings_test.cpp)
target_link_options(settings_test PRIVATE -Wl,--wrap=play_sample,--wrap=al_start_duh)
# The options screen on a virtual clock: what it says (its help with the
# keys in use, its refusals) and the keys it takes.
snow_add_test(setup_test tests/setup_test.cpp)
# The paused picture, naming the back key in use.
snow_add_test(pause_test tests/pause_test.cpp)
# The manual page lists every setting the game reads.
snow_add_test(manual_test tests/manual_test.cpp)
