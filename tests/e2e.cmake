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

foreach(case failure_a_sound failure_b_screen failure_c_missing failure_c_short failure_c_wrong_kinds no_display log_unwritable
    levels_table)
  snow_add_e2e(test_startup.py ${case} 60)
endforeach()
foreach(case normal_windowed normal_fullscreen)
  snow_add_e2e(test_startup.py ${case} 120)
endforeach()
foreach(case level_screen_flow game_start)
  snow_add_e2e(test_flow.py ${case} 180)
endforeach()
foreach(case pack_played map_text pack_refused pack_solver_tools)
  snow_add_e2e(test_packs.py ${case} 120)
endforeach()
foreach(case packmenu_played packmenu_refused packmenu_records packmenu_hostile)
  snow_add_e2e(test_packmenu.py ${case} 180)
endforeach()
# The manual pages against the programs: the options of --help and the exit statuses.
foreach(case manual_options manual_exit_status)
  snow_add_e2e(test_manual.py ${case} 120)
endforeach()
foreach(case editor_edit_save editor_quit_asks editor_test_play editor_test_play_fails editor_solve editor_bad_input)
  snow_add_e2e(test_editor.py ${case} 120)
endforeach()

# Pause, settings, the options screen, the window and a stand-in gamepad. The
# gamepad cases load a small shim into the game (LD_PRELOAD) that gives the
# library a stand-in pad driver; the script finds it through SNOW_GAMEPAD_SHIM.
add_library(snow_gamepad_shim MODULE tests/e2e/gamepad_shim.c)
target_compile_options(snow_gamepad_shim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_gamepad_shim PRIVATE PkgConfig::ALLEGRO)
foreach(case pause_by_p pause_by_focus remapped_key scale_3 spoilt_settings settings_refused settings_replaced gamepad
    options_keyboard options_pad options_display_keys)
  snow_add_e2e(test_options.py ${case} 180)
endforeach()
foreach(case options_lines_keyboard options_lines_pad)
  snow_add_e2e(test_options.py ${case} 300)
endforeach()
set_tests_properties(e2e_gamepad e2e_options_pad e2e_options_lines_pad PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_GAMEPAD_SHIM=$<TARGET_FILE:snow_gamepad_shim>")
# A save of the options on a full disk: the shim of tests/robust.cmake.
snow_add_e2e(test_options.py options_save_fails 120)
set_tests_properties(e2e_options_save_fails PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_FULL_DISK_SHIM=$<TARGET_FILE:snow_full_disk_shim>")
foreach(case demo_record_and_play demo_record_closed_window demo_record_battle demo_map_level demo_timedemo_levels demo_timedemo_packs demo_refuse_replace demo_bad_inputs demo_changed_levels demo_level_pack)
  snow_add_e2e(test_demos.py ${case} 240)
endforeach()
foreach(case assists_endless_lives_demo)
  snow_add_e2e(test_assists.py ${case} 300)
endforeach()

# Full screen at a key and screenshots. The refused case loads a small shim
# (LD_PRELOAD) that refuses every full-screen mode, as a display without one
# would; the script finds it through SNOW_FULLSCREEN_REFUSED_SHIM.
add_library(snow_fullscreen_refused_shim MODULE tests/e2e/fullscreen_refused_shim.c)
target_compile_options(snow_fullscreen_refused_shim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_fullscreen_refused_shim PRIVATE PkgConfig::ALLEGRO ${CMAKE_DL_LIBS})
foreach(case screenshot_keys fullscreen_keys fullscreen_refused fullscreen_in_demo fullscreen_story_and_pause)
  snow_add_e2e(test_display.py ${case} 180)
endforeach()
# The ticks are counted by the soak's shim (tests/e2e/tickwatch.py).
set_tests_properties(e2e_fullscreen_refused PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_FULLSCREEN_REFUSED_SHIM=$<TARGET_FILE:snow_fullscreen_refused_shim>;SNOW_SOAK_SHIM=$<TARGET_FILE:soak_shim>")
set_tests_properties(e2e_fullscreen_story_and_pause PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_SOAK_SHIM=$<TARGET_FILE:soak_shim>")

# The records kept with `records = on`: levels reached and the level select,
# the best time of a demo's level, a high score's name typed or set with the
# pad, a damaged file set aside, a failed write on a full disk (the shim of
# tests/robust.cmake), and an assisted demo that keeps no best time or score.
foreach(case records_progress records_name_typed records_name_pad records_damaged records_save_fails
    records_save_fails_no_log records_damaged_kept_apart records_best_time_recorded records_assisted_demo records_installed)
  snow_add_e2e(test_records.py ${case} 240)
endforeach()
# The high score's name set with the stand-in pad of the options' cases.
set_tests_properties(e2e_records_name_pad PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_GAMEPAD_SHIM=$<TARGET_FILE:snow_gamepad_shim>")
set_tests_properties(e2e_records_save_fails e2e_records_save_fails_no_log PROPERTIES
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_FULL_DISK_SHIM=$<TARGET_FILE:snow_full_disk_shim>")
