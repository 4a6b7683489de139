# The Windows programs under Wine in Xvfb (tests/e2e/test_windows.py, harness
# tests/e2e/winrun.py), registered in the native build when the cross
# compiler and Wine's 64-bit loader are there. The Windows build folder
# (tools/windows/build.sh) is SNOW_WINDOWS_DIR; a missing build fails these
# tests. The Wine prefix they copy is made once in that folder by the
# wine_prefix fixture (about 10 s; a second run reuses it).
find_program(SNOW_MINGW_CXX x86_64-w64-mingw32-g++)
set(SNOW_WINE64 /usr/lib/wine/wine64)
set(SNOW_WINDOWS_DIR ${CMAKE_SOURCE_DIR}/build-windows CACHE PATH "The Windows build folder the Wine tests run")

if(SNOW_MINGW_CXX AND EXISTS ${SNOW_WINE64})
  set(SNOW_WINE_ENV "PYTHONDONTWRITEBYTECODE=1;SNOW_WINDOWS_DIR=${SNOW_WINDOWS_DIR}")
  add_test(NAME wine_prefix
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/winrun.py --make-prefix ${SNOW_WINDOWS_DIR}/wineprefix)
  set_tests_properties(wine_prefix PROPERTIES LABELS windows TIMEOUT 240 FIXTURES_SETUP snow_wine
    ENVIRONMENT "${SNOW_WINE_ENV}")

  # snow_add_wine(case timeout): one case of test_windows.py.
  function(snow_add_wine case timeout)
    add_test(NAME ${case}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/test_windows.py
        --game-dir ${SNOW_GAME_DIR} --artifacts ${SNOW_E2E_ARTIFACTS} ${case})
    set_tests_properties(${case} PROPERTIES LABELS windows TIMEOUT ${timeout} FIXTURES_REQUIRED snow_wine
      SKIP_RETURN_CODE 77 ENVIRONMENT "${SNOW_WINE_ENV}")
  endfunction()

  foreach(case win_start win_close_saves_demo win_write_fails win_non_ascii_user)
    snow_add_wine(${case} 120)
  endforeach()
  foreach(case win_installed_session win_installer win_display_keys_levels win_editor_pack)
    snow_add_wine(${case} 240)
  endforeach()
  snow_add_wine(win_timedemo_levels 300)
endif()
