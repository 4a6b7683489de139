# The player's settings: parsing, warnings, and what each changes (keys,
# scale, volumes). play_sample and the music stream's start are wrapped to
# see the volumes they get.
snow_add_test(settings_test tests/settings_test.cpp)
target_link_options(settings_test PRIVATE -Wl,--wrap=play_sample,--wrap=al_start_duh)
