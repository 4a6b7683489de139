# effects tests: explosions (no data needed), background and HUD (over the built data.dat).
snow_add_test(effects_test tests/effects_explosion_test.cpp tests/effects_overlay_test.cpp
              tests/effects_random_test.cpp)
