# Lists data.dat with Allegro's own `dat -l` and fails unless it holds exactly
# the 32 objects of the catalogue, in order, each of its kind, with the sizes
# the game cuts the pictures by (sizes the game leaves to the art are "*").
# Run as: cmake -DDAT=<dat> -DBUILT=<data.dat> -P check_listing.cmake
execute_process(COMMAND "${DAT}" -l "${BUILT}" RESULT_VARIABLE result OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dat -l failed on ${BUILT}:\n${listing}")
endif()

# Index order: kind and, for bitmaps, "WxH" or "*".
set(expected
  "BMP 640x240" "BMP 640x240" "BMP 640x240" "BMP 320x240" "BMP 320x240" "BMP 240x30" "BMP *"
  "BMP *" "BMP *" "BMP *" "BMP *" "BMP *" "BMP 320x240" "BMP 320x240" "BMP 320x240" "BMP 32x16"
  "BMP 320x240" "BMP 120x30" "SAMP" "SAMP" "SAMP" "SAMP" "SAMP" "SAMP" "BMP 240x30" "BMP 180x30"
  "BMP 240x30" "BMP 240x30" "BMP 480x30" "BMP 320x240" "BMP 320x240" "FONT")

# One object per line: "- KIND - name - description".
string(REGEX MATCHALL "- [A-Z]+ +- [^\n]*" objects "${listing}")
list(LENGTH objects count)
if(NOT count EQUAL 32)
  message(FATAL_ERROR "dat -l lists ${count} objects, not 32:\n${listing}")
endif()
set(index 0)
foreach(object IN LISTS objects)
  list(GET expected ${index} want)
  separate_arguments(want)
  list(GET want 0 kind)
  if(NOT object MATCHES "^- ${kind} ")
    message(FATAL_ERROR "object ${index} is not of kind ${kind}: ${object}")
  endif()
  list(LENGTH want parts)
  if(parts EQUAL 2)
    list(GET want 1 size)
    if(size STREQUAL "*")
      set(size "[0-9]+x[0-9]+")
    endif()
    if(NOT object MATCHES "bitmap \\(${size}, 16 bit\\)")
      message(FATAL_ERROR "object ${index} is not a 16-bit bitmap of ${size}: ${object}")
    endif()
  endif()
  math(EXPR index "${index} + 1")
endforeach()
message(STATUS "dat -l: 32 objects in catalogue order")
