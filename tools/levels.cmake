# Level tools: the compiler from level text to .map and the printer back
# (the reader and printer themselves are src/level_text.cpp, which the game
# uses too), and snow_add_level(), which compiles a level source at build time.

foreach(tool snow_level_compile snow_level_print)
  string(REPLACE "snow_level_" "tools/levels/level_" tool_source ${tool})
  add_executable(${tool} ${tool_source}.cpp)
  target_compile_options(${tool} PRIVATE ${SNOW_WARNINGS})
  target_link_libraries(${tool} PRIVATE snowcore)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()

# snow_compile_level(target source output): a target in ALL that compiles
# the level text `source` into the map file `output` whenever the text or
# the compiler changes. A relative source is looked up beside the calling
# list file first, then in the current source directory.
function(snow_compile_level target source output)
  if(IS_ABSOLUTE "${source}")
    set(level_source "${source}")
  elseif(EXISTS "${CMAKE_CURRENT_LIST_DIR}/${source}")
    set(level_source "${CMAKE_CURRENT_LIST_DIR}/${source}")
  else()
    set(level_source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
  endif()
  if(NOT EXISTS "${level_source}")
    message(FATAL_ERROR "snow_compile_level: no level source '${source}'")
  endif()
  get_filename_component(output_dir "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND snow_level_compile "${level_source}" "${output}"
    DEPENDS "${level_source}" snow_level_compile
    COMMENT "Compiling level ${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()

# snow_add_level(name source): the game's level `name`, compiled from the
# text `source` into maps/<name>.map of the runnable folder.
function(snow_add_level name source)
  snow_compile_level(level_${name} "${source}" "${SNOW_GAME_DIR}/maps/${name}.map")
endfunction()
