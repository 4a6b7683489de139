# Robustness: fuzzing, the soak through the real modules, bad input of every
# kind the game reads, and golden frames.

# ---- Fuzzing ----
# The fuzzers live in a clang build dir of their own (inside this one), so
# that the normal build stays as it is; the CTest entries build it when
# needed and run each fuzzer for a bounded time.
option(SNOW_FUZZ "Build the libFuzzer targets (clang and SNOW_SANITIZE only)" OFF)
if(SNOW_FUZZ)
  include(tests/fuzz/fuzz.cmake)
else()
  set(SNOW_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz-clang)
  set(SNOW_FUZZ_SECONDS 45 CACHE STRING "Seconds each fuzzer runs under CTest")
  add_test(NAME fuzz_build COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzz.sh build ${SNOW_FUZZ_DIR})
  set_tests_properties(fuzz_build PROPERTIES LABELS fuzz TIMEOUT 1800 FIXTURES_SETUP fuzzers)
  foreach(fuzzer map_load level_text demo_read datafile module_guard settings settings_save records pack_table)
    add_test(NAME fuzz_${fuzzer}
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzz.sh run ${SNOW_FUZZ_DIR} ${fuzzer} ${SNOW_FUZZ_SECONDS})
    set_tests_properties(fuzz_${fuzzer} PROPERTIES LABELS fuzz TIMEOUT 600 FIXTURES_REQUIRED fuzzers)
  endforeach()
endif()

# ---- Soak ----
# An hour of random play per level (SNOW_SOAK_TICKS shortens it for a local
# run). Labelled so that tests/run-sanitized.sh runs it under the sanitizers.
add_executable(robust_soak_test tests/robust_soak_test.cpp)
target_compile_options(robust_soak_test PRIVATE ${SNOW_WARNINGS})
target_link_libraries(robust_soak_test PRIVATE snowtest)
gtest_discover_tests(robust_soak_test WORKING_DIRECTORY ${SNOW_GAME_DIR} DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS "soak;sanitize" TIMEOUT 1800)

# The real program for an hour under Xvfb: by hand, not a test.
include(tests/soak/soak.cmake)

# ---- Bad input ----
# Broken maps for every level, spoilt modules, and the fuzzers' findings.
snow_add_test(robust_input_test tests/robust_input_test.cpp)

# Text from files and folder names, as the log and the terminal show it.
snow_add_test(gamelog_test tests/gamelog_test.cpp)

# The real program under Xvfb: broken data.dat of every kind, a run whose
# maps and modules are all garbage, and a broken map met in play at each
# level with every module missing.
snow_add_e2e(robust_input.py robust_broken_datafile 300)
snow_add_e2e(robust_input.py robust_garbage_maps_and_music 120)
snow_add_e2e(robust_input.py robust_broken_level_maps 600)

# A FIFO, a device or a folder in place of every file the game and the
# editor read.
snow_add_test(robust_special_files_test tests/robust_special_files_test.cpp)
target_link_libraries(robust_special_files_test PRIVATE snowedit)

# ---- Golden frames ----
include(tests/golden/golden.cmake)

# ---- Benchmarks (not tests; bench/run.sh builds and runs them) ----
include(bench/bench.cmake)

# ---- Ending cleanly ----
# Signals at every moment of a run (20 starts per signal and moment), the
# X server killed under the game, a killed game's log, and failed writes
# (full, read-only, a folder in the way) for the demo, the level compiler
# and the editor. A full disk is a small tmpfs where the test may mount
# one, else the shim below, preloaded, which turns the writers' temporary
# files into /dev/full.
add_library(snow_full_disk_shim MODULE tests/e2e/full_disk_shim.c)
target_compile_options(snow_full_disk_shim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_full_disk_shim PRIVATE ${CMAKE_DL_LIBS})
snow_add_test(robust_safefile_test tests/robust_safefile_test.cpp)
# Our text files read alike with CR LF line ends.
snow_add_test(robust_line_ends_test tests/robust_line_ends_test.cpp)
foreach(moment start_up title story level pause record editor editor_play editor_solve)
  snow_add_e2e(robust_ending.py ending_signal_${moment} 300)
endforeach()
# A game held in a call that no signal breaks off: the shim below, preloaded.
add_library(snow_hang_shim MODULE tests/e2e/hang_shim.c)
target_compile_options(snow_hang_shim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_hang_shim PRIVATE ${CMAKE_DL_LIBS})
snow_add_e2e(robust_ending.py ending_held_game 120)
set_tests_properties(e2e_ending_held_game PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_HANG_SHIM=$<TARGET_FILE:snow_hang_shim>")
foreach(case x_killed killed_log silent_sound demo_write_fails level_compile_fails editor_save_fails)
  snow_add_e2e(robust_ending.py ending_${case} 120)
  set_tests_properties(e2e_ending_${case} PROPERTIES
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_FULL_DISK_SHIM=$<TARGET_FILE:snow_full_disk_shim>")
endforeach()

# ---- A FIFO where a file should be ----
# The real programs given FIFOs on the command line, in a pack of the levels
# screen, as data.dat and as log.txt.
foreach(case special_command_line special_levels_screen special_start_up)
  snow_add_e2e(robust_special_files.py ${case} 180)
endforeach()
