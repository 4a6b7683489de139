# Tests of the game shell: buttons, frame presentation, the datafile check,
# and (with every other module replaced by scripted stand-ins) the game loop
# and the screen flow.
snow_add_test(shell_test tests/shell_test.cpp)

# The game loop and the screen flow against stand-ins of every other module:
# rest() runs a simulated clock, play_sample() and calloc() are observed.
snow_add_test(shell_flow_test tests/shell_flow_test.cpp)
target_link_options(shell_flow_test PRIVATE "LINKER:--wrap=rest,--wrap=play_sample,--wrap=calloc")
