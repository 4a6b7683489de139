# The ghost of the best run: kept, set aside, drawn, and of no effect on the
# play; a pack's records and ghosts kept apart from the game's own.
# play_sample is wrapped to compare the sounds with the ghost on and off.
snow_add_test(ghost_test tests/ghost_test.cpp)
target_link_options(ghost_test PRIVATE -Wl,--wrap=play_sample)
# The real program: a proof timed with records and the ghost on is kept as
# the ghost and still meets its hashes with the ghost shown.
snow_add_e2e(test_ghost.py ghost_timedemo 180)
# The ghost seen: a short walk kept as the ghost, drawn see-through where the
# walk's own playback shows the snowman, and nowhere else.
snow_add_e2e(test_ghost.py ghost_shown 120)
