# levels tests: every level is beaten by its recorded run, through the real modules.
snow_add_test(levels_test tests/levels_replay_test.cpp tests/levels_table_test.cpp)
target_link_libraries(levels_test PRIVATE snowsim)

# Level packs: the game's own table, malformed tables, packs checked against their files, the
# packs found for the levels screen in both folders, and the pack in play.
snow_add_test(pack_test tests/pack_test.cpp)
