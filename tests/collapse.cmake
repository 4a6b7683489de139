# collapse tests: the chase of levels 3 and 4 on small in-memory maps.
snow_add_test(collapse_test tests/collapse_test.cpp)
# Its sounds are observed through __wrap_play_sample.
target_link_options(collapse_test PRIVATE -Wl,--wrap=play_sample)
