# editor tests: the editing model and its undo, the editor's files, its
# test-play launch and its solver, all headless.
snow_add_test(editor_test tests/editor_edit_test.cpp tests/editor_file_test.cpp tests/editor_play_test.cpp)
target_link_libraries(editor_test PRIVATE snowedit)
add_dependencies(editor_test snow_level_compile)
target_compile_definitions(editor_test PRIVATE SNOW_LEVEL_COMPILE="$<TARGET_FILE:snow_level_compile>")
