# libFuzzer targets, built only in a clang build dir configured with
# SNOW_FUZZ=ON (tests/fuzz/run-fuzz.sh makes one): the map reader, the
# level text compiler, the demo reader, data.dat's checks and loader, the
# module guard, the settings and their save read back, the records and the
# level packs, under AddressSanitizer and UndefinedBehaviorSanitizer.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SNOW_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(NOT SNOW_SANITIZE)
  message(FATAL_ERROR "SNOW_FUZZ needs SNOW_SANITIZE=ON")
endif()

# Coverage feedback for the code under test.
target_compile_options(snowcore PRIVATE -fsanitize=fuzzer-no-link)

set(SNOW_FUZZERS map_load level_text demo_read datafile module_guard settings settings_save records pack_table)
foreach(fuzzer map_load level_text demo_read datafile settings settings_save records pack_table)
  add_executable(fuzz_${fuzzer} tests/fuzz/${fuzzer}_fuzz.cpp)
  target_compile_options(fuzz_${fuzzer} PRIVATE ${SNOW_WARNINGS} -fsanitize=fuzzer)
  target_link_options(fuzz_${fuzzer} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${fuzzer} PRIVATE snowcore)
endforeach()
# The module guard's target spends its time in DUMB, which is not
# instrumented, and in its allocations, which AddressSanitizer would slow
# down several times over: it is built from the guard, music and settings
# sources (and the settings' safe writer, the log's text and the platform
# seam) alone with the undefined-behaviour checks only.
add_executable(fuzz_module_guard tests/fuzz/module_guard_fuzz.cpp src/modguard.cpp src/music.cpp
  src/settings.cpp src/safefile.cpp src/gamelog.cpp src/platform_posix.cpp)
set_target_properties(fuzz_module_guard PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
target_include_directories(fuzz_module_guard PRIVATE src)
target_compile_options(fuzz_module_guard PRIVATE ${SNOW_WARNINGS} -fsanitize=fuzzer,undefined
  -fno-sanitize-recover=undefined)
target_link_options(fuzz_module_guard PRIVATE -fsanitize=fuzzer,undefined)
target_link_libraries(fuzz_module_guard PRIVATE ${ALDMB_LIBRARY} ${DUMB_LIBRARY} PkgConfig::ALLEGRO PkgConfig::X11
  m ${CMAKE_DL_LIBS} Threads::Threads)

list(TRANSFORM SNOW_FUZZERS PREPEND fuzz_ OUTPUT_VARIABLE snow_fuzz_programs)
add_custom_target(fuzzers DEPENDS ${snow_fuzz_programs})
