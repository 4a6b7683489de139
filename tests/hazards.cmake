# hazards tests: the rolling enemies and the boss battle.
snow_add_test(enemy_test tests/enemy_test.cpp)
# The sound effects are observed through __wrap_play_sample.
target_link_options(enemy_test PRIVATE -Wl,--wrap=play_sample)
snow_add_test(boss_test tests/boss_test.cpp)
# The battle music is observed through the wrap of music_play (its mangled name).
target_link_options(boss_test PRIVATE -Wl,--wrap=_Z10music_playPKc)
