# The gamepad behind the button functions, with a stand-in joystick driver.
snow_add_test(gamepad_test tests/gamepad_test.cpp)

# The buttons of a tick through the real game loop: a key turned over inside
# each tick (its first step, boss_try_battle, wrapped) against what the
# demo recorded.
snow_add_test(controls_test tests/controls_test.cpp)
target_link_options(controls_test PRIVATE "LINKER:--wrap=_Z15boss_try_battleP6PLAYERP3MAPi")
