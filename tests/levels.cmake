# levels tests: every level is beaten by its recorded run, through the real modules.
snow_add_test(levels_test tests/levels_replay_test.cpp tests/levels_table_test.cpp)
target_link_libraries(levels_test PRIVATE snowsim)
