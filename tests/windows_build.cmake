# The Windows build's programs, icon and zip, read without running them
# (tests/e2e/test_windows_packages.py); registered where the cross compiler
# is. The Windows build folder (tools/windows/build.sh) is SNOW_WINDOWS_DIR;
# a missing build fails these tests.
find_program(SNOW_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
set(SNOW_WINDOWS_DIR ${CMAKE_SOURCE_DIR}/build-windows CACHE PATH "The Windows build folder the Wine tests run")

if(SNOW_MINGW_OBJDUMP)
  string(REPLACE ";" "," snow_game_files "${SNOW_GAME_FILES}")
  foreach(case windows_programs windows_zip windows_icon)
    add_test(NAME ${case}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/test_windows_packages.py
        --game-dir ${SNOW_GAME_DIR} ${case})
    set_tests_properties(${case} PROPERTIES LABELS windows TIMEOUT 60
      ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_WINDOWS_DIR=${SNOW_WINDOWS_DIR};SNOW_GAME_FILES=${snow_game_files};SNOW_VERSION=${PROJECT_VERSION}")
  endforeach()
endif()
