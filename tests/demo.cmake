# demo tests: the command line, the demo file, and the levels' proofs as demos.
snow_add_test(demo_test tests/demo_test.cpp)
target_link_libraries(demo_test PRIVATE snowsim)
add_dependencies(demo_test demos)
