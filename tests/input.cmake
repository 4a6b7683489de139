# The buttons against a real X display (XTest key presses), run under an
# Xvfb of its own; needs libXtst's headers (tools/install-deps.sh).
if(XTST_FOUND)
  add_executable(input_display_test tests/input_display_test.cpp)
  target_compile_options(input_display_test PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(input_display_test PRIVATE snowcore PkgConfig::XTST PkgConfig::X11 GTest::gtest
                                                   GTest::gtest_main)
  add_test(NAME input_display
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/under_xvfb.py $<TARGET_FILE:input_display_test>)
  set_tests_properties(input_display PROPERTIES LABELS e2e TIMEOUT 60 ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
else()
  message(STATUS "libXtst's headers are missing (tools/install-deps.sh): no input_display test")
endif()
