# The Windows programs' resources: the drawn icon as a .ico (16, 32, 48 and
# 256 pixels, from the PNGs the art build draws), and for each program a .rc
# with that icon, its version information and its manifest.
enable_language(RC)
set(SNOW_PRODUCT_NAME "Tilko's Revenge")

find_program(SNOW_CONVERT convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SNOW_ICO ${CMAKE_BINARY_DIR}/generated/snowgame.ico)
set(snow_ico_small)
foreach(size 16 32 48)
  list(APPEND snow_ico_small ${SNOW_ICON_DIR}/${size}x${size}/apps/snowgame.png)
endforeach()
set(snow_ico_big ${SNOW_ICON_DIR}/256x256/apps/snowgame.png)
# The small sizes as ImageMagick writes them, the 256-pixel one as its PNG.
add_custom_command(
  OUTPUT ${SNOW_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${SNOW_CONVERT} ${snow_ico_small} ${SNOW_ICO}.small.ico
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/windows/ico_add_png.py ${SNOW_ICO}.small.ico
          ${snow_ico_big} ${SNOW_ICO}
  DEPENDS ${snow_ico_small} ${snow_ico_big} ${CMAKE_SOURCE_DIR}/tools/windows/ico_add_png.py
  COMMENT "Making the programs' icon"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${SNOW_ICO})

# snow_windows_resources(target description): the resources compiled into
# the program `target`, named as its .exe is.
function(snow_windows_resources target description)
  get_target_property(SNOW_RC_PROGRAM ${target} OUTPUT_NAME)
  if(NOT SNOW_RC_PROGRAM)
    set(SNOW_RC_PROGRAM ${target})
  endif()
  set(SNOW_RC_DESCRIPTION "${description}")
  set(SNOW_RC_MANIFEST ${CMAKE_BINARY_DIR}/generated/${SNOW_RC_PROGRAM}.manifest)
  set(rc ${CMAKE_BINARY_DIR}/generated/${SNOW_RC_PROGRAM}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.manifest.in ${SNOW_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${SNOW_ICO};${SNOW_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} windows_icon)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
endfunction()
