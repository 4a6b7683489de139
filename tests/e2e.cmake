# End-to-end tests: the real programs in a temporary run folder under their
# own Xvfb, driven with xdotool (tests/e2e/snowrun.py). Screenshots and logs
# of each case land in <build>/e2e-artifacts/<case>.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SNOW_E2E_ARTIFACTS ${CMAKE_BINARY_DIR}/e2e-artifacts)

# snow_add_e2e(script case timeout): one CTest test per case of a script.
function(snow_add_e2e script case timeout)
  add_test(NAME e2e_${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/${script}
      --game-dir ${SNOW_GAME_DIR} --artifacts ${SNOW_E2E_ARTIFACTS} ${case})
  # No __pycache__ in the source tree.
  set_tests_properties(e2e_${case} PROPERTIES LABELS e2e TIMEOUT ${timeout} ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endfunction()

foreach(case failure_a_sound failure_b_screen failure_c_missing failure_c_short failure_c_wrong_kinds no_display log_unwritable)
  snow_add_e2e(test_startup.py ${case} 60)
endforeach()
foreach(case normal_windowed normal_fullscreen)
  snow_add_e2e(test_startup.py ${case} 120)
endforeach()
foreach(case level_screen_flow game_start)
  snow_add_e2e(test_flow.py ${case} 180)
endforeach()
foreach(case demo_record_and_play demo_record_closed_window demo_record_battle demo_map_level demo_timedemo_levels demo_refuse_replace demo_bad_inputs)
  snow_add_e2e(test_demos.py ${case} 240)
endforeach()
