# Lists data.dat with Allegro's own `dat -l` and fails unless it holds exactly
# the objects of src/asset_list.h, in order, each of its kind, with the sizes
# the game cuts the pictures by (sizes the game leaves to the art are "*").
# Run as: cmake -DDAT=<dat> -DBUILT=<data.dat> -P check_listing.cmake
execute_process(COMMAND "${DAT}" -l "${BUILT}" RESULT_VARIABLE result OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dat -l failed on ${BUILT}:\n${listing}")
endif()

# The objects in datafile order (src/asset_list.h): their `dat` kinds and,
# for bitmaps, "WxH" or "*".
include("${CMAKE_CURRENT_LIST_DIR}/asset_list.cmake")

# One object per line: "- KIND - name - description".
string(REGEX MATCHALL "- [A-Z]+ +- [^\n]*" objects "${listing}")
list(LENGTH objects count)
if(NOT count EQUAL ASSET_COUNT)
  message(FATAL_ERROR "dat -l lists ${count} objects, not ${ASSET_COUNT}:\n${listing}")
endif()
set(index 0)
foreach(object IN LISTS objects)
  list(GET ASSET_DAT_TYPES ${index} kind)
  list(GET ASSET_SIZES ${index} size)
  if(NOT object MATCHES "^- ${kind} ")
    message(FATAL_ERROR "object ${index} is not of kind ${kind}: ${object}")
  endif()
  if(NOT size STREQUAL "-")
    if(size STREQUAL "*")
      set(size "[0-9]+x[0-9]+")
    endif()
    if(NOT object MATCHES "bitmap \\(${size}, 16 bit\\)")
      message(FATAL_ERROR "object ${index} is not a 16-bit bitmap of ${size}: ${object}")
    endif()
  endif()
  math(EXPR index "${index} + 1")
endforeach()
message(STATUS "dat -l: ${ASSET_COUNT} objects in catalogue order")
