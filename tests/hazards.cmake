# hazards tests: the rolling enemies and the boss battle.
snow_add_test(enemy_test tests/enemy_test.cpp)
snow_add_test(boss_test tests/boss_test.cpp)
