# The level solver, the replay runner and the replay renderer, all built on
# the game's real modules (snowcore).
add_library(snowsim STATIC tools/solver/sim.cpp)
target_include_directories(snowsim PUBLIC tools/solver)
target_compile_options(snowsim PRIVATE ${SNOW_WARNINGS})
target_link_libraries(snowsim PUBLIC snowcore)

foreach(tool snow_solver snow_replay_render)
  string(REPLACE "snow_replay_" "" tool_source ${tool})
  string(REPLACE "snow_" "" tool_source ${tool_source})
  add_executable(${tool} tools/solver/${tool_source}.cpp)
  target_compile_options(${tool} PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(${tool} PRIVATE snowsim)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()
