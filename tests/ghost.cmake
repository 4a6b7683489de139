# The ghost of the best run: kept, set aside, drawn, and of no effect on the
# play. play_sample is wrapped to compare the sounds with the ghost on and off.
snow_add_test(ghost_test tests/ghost_test.cpp)
target_link_options(ghost_test PRIVATE -Wl,--wrap=play_sample)
