# The level editor: the editing model, its files and its play (snowedit,
# headless, for the tests too), and the window around them, placed in the
# runnable folder beside the game it test-plays.
add_library(snowedit STATIC tools/editor/edit.cpp tools/editor/edit_file.cpp tools/editor/edit_pack.cpp
            tools/editor/edit_play.cpp)
target_include_directories(snowedit PUBLIC tools/editor)
target_compile_options(snowedit PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowedit PUBLIC snowcore snowsim)

add_executable(snow_editor tools/editor/editor_main.cpp tools/editor/editor.cpp)
target_compile_options(snow_editor PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snow_editor PRIVATE snowedit)
set_target_properties(snow_editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SNOW_GAME_DIR})
if(WIN32)
  set_target_properties(snow_editor PROPERTIES OUTPUT_NAME snowgame_editor)
endif()
