# Golden frames: the real code draws headless and the pictures are compared
# pixel for pixel with tests/golden/frames/*.png. After an intended change:
#   SNOW_GOLDEN_UPDATE=1 ctest --test-dir <build> -L golden
# rewrites the references; a failure leaves <build>/golden-diff/<name>.diff.png.
find_package(PNG REQUIRED)
add_executable(golden_test tests/golden/golden_test.cpp)
target_compile_options(golden_test PRIVATE ${SNOW_WARNINGS})
target_link_libraries(golden_test PRIVATE snowtest PNG::PNG)
target_compile_definitions(golden_test PRIVATE
  SNOW_GOLDEN_FRAMES="${CMAKE_SOURCE_DIR}/tests/golden/frames"
  SNOW_GOLDEN_DIFF="${CMAKE_BINARY_DIR}/golden-diff")
gtest_discover_tests(golden_test WORKING_DIRECTORY ${SNOW_GAME_DIR} DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS golden)
