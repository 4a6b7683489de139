# The level editor: the editing model, its files and its play (snowedit,
# headless, for the tests too).
add_library(snowedit STATIC tools/editor/edit.cpp tools/editor/edit_file.cpp tools/editor/edit_play.cpp)
target_include_directories(snowedit PUBLIC tools/editor)
target_compile_options(snowedit PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowedit PUBLIC snowcore snowlevels snowsim)
