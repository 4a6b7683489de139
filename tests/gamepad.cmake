# The gamepad behind the button functions, with a stand-in joystick driver.
snow_add_test(gamepad_test tests/gamepad_test.cpp)
