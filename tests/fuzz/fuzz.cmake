# libFuzzer targets, built only in a clang build dir configured with
# SNOW_FUZZ=ON (tests/fuzz/run-fuzz.sh makes one): the map reader, the
# level text compiler and the demo reader under AddressSanitizer and
# UndefinedBehaviorSanitizer.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SNOW_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(NOT SNOW_SANITIZE)
  message(FATAL_ERROR "SNOW_FUZZ needs SNOW_SANITIZE=ON")
endif()

# Coverage feedback for the code under test.
target_compile_options(snowcore PRIVATE -fsanitize=fuzzer-no-link)
target_compile_options(snowlevels PRIVATE -fsanitize=fuzzer-no-link)

foreach(fuzzer map_load level_text demo_read)
  add_executable(fuzz_${fuzzer} tests/fuzz/${fuzzer}_fuzz.cpp)
  target_compile_options(fuzz_${fuzzer} PRIVATE ${SNOW_WARNINGS} -fsanitize=fuzzer)
  target_link_options(fuzz_${fuzzer} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${fuzzer} PRIVATE snowlevels)
endforeach()
add_custom_target(fuzzers DEPENDS fuzz_map_load fuzz_level_text fuzz_demo_read)
