# Screenshots: their folder, numbers and PNG. Full screen at a key is the
# end-to-end tests' part (tests/e2e/test_display.py).
snow_add_test(display_screenshot_test tests/display_screenshot_test.cpp)
