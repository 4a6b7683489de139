# Benchmark programs, built only on demand (bench/run.sh builds bench_tools);
# they are never tests: speed is measured, not asserted.
set(SNOW_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
find_package(Threads REQUIRED)

add_executable(bench_bare_loop EXCLUDE_FROM_ALL bench/bare_loop.cpp)
target_link_libraries(bench_bare_loop PRIVATE ${ALDMB_LIBRARY} ${DUMB_LIBRARY} PkgConfig::ALLEGRO m)

add_executable(bench_headless_ticks EXCLUDE_FROM_ALL bench/headless_ticks.cpp)
target_link_libraries(bench_headless_ticks PRIVATE snowplay)

add_executable(bench_tick_probe EXCLUDE_FROM_ALL bench/tick_probe.cpp)
# Counts the ticks the game runs through a wrap of explosions_advance.
target_link_options(bench_tick_probe PRIVATE -Wl,--wrap=_Z18explosions_advancev)
target_link_libraries(bench_tick_probe PRIVATE snowcore Threads::Threads)

add_library(bench_present_shim MODULE EXCLUDE_FROM_ALL bench/present_shim.c)
target_link_libraries(bench_present_shim PRIVATE PkgConfig::ALLEGRO ${CMAKE_DL_LIBS})

# allegro.cfg read at 2 000, 32 000 and 350 000 lines (run by hand).
add_executable(bench_settings_read EXCLUDE_FROM_ALL bench/settings_read.cpp)
target_link_libraries(bench_settings_read PRIVATE snowcore)

# Notes when each library call of start-up begins and ends (bench.py steps).
add_library(bench_steps_shim MODULE EXCLUDE_FROM_ALL bench/steps_shim.c)
target_link_libraries(bench_steps_shim PRIVATE PkgConfig::ALLEGRO ${CMAKE_DL_LIBS})

# The latency benchmark's key presser (bench.py latency): XTest key-downs
# timed against the present shim's frames and the Xvfb's framebuffer.
set(SNOW_BENCH_TARGETS bench_bare_loop bench_headless_ticks bench_tick_probe bench_settings_read bench_present_shim
  bench_steps_shim)
if(XTST_FOUND)
  add_executable(bench_latency_keys EXCLUDE_FROM_ALL bench/latency_keys.c)
  target_link_libraries(bench_latency_keys PRIVATE PkgConfig::XTST PkgConfig::X11)
  list(APPEND SNOW_BENCH_TARGETS bench_latency_keys)
else()
  message(STATUS "libXtst's headers are missing (tools/install-deps.sh): no latency benchmark")
endif()

foreach(target ${SNOW_BENCH_TARGETS})
  target_compile_options(${target} PRIVATE ${SNOW_WARNINGS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SNOW_BENCH_DIR}
                                             LIBRARY_OUTPUT_DIRECTORY ${SNOW_BENCH_DIR})
endforeach()
# speed_real watches the real program with the soak's shim.
add_custom_target(bench_tools DEPENDS ${SNOW_BENCH_TARGETS} snowgame_windowed soak_shim)
