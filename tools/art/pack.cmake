# Packs the numbered files of snow_art into data.dat with Allegro's `dat`, in
# the datafile's order: no sorting (-n0), bitmaps grabbed in 16-bit colour, names
# and properties stripped (-s2) so that the same sources give the same bytes.
# Run as: cmake -DDAT=<dat> -DSRC=<folder of numbered files> -DOUT=<data.dat> -P pack.cmake
foreach(var DAT SRC OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack.cmake: ${var} is not set")
  endif()
endforeach()

# Runs of objects of one kind, in datafile order (src/asset_list.h), each
# packed by one call of `dat`: its type for `dat`, then its files.
include("${CMAKE_CURRENT_LIST_DIR}/asset_list.cmake")
set(runs)
set(run)
set(run_type)
math(EXPR last "${ASSET_COUNT} - 1")
foreach(index RANGE ${last})
  list(GET ASSET_DAT_TYPES ${index} type)
  list(GET ASSET_FILES ${index} file)
  if(NOT type STREQUAL run_type)
    if(run)
      list(APPEND runs "${run}")
    endif()
    set(run "${type}")
    set(run_type "${type}")
  endif()
  string(APPEND run " ${file}")
endforeach()
list(APPEND runs "${run}")

set(tmp "${OUT}.tmp")
file(REMOVE "${tmp}")
foreach(run IN LISTS runs)
  separate_arguments(parts UNIX_COMMAND "${run}")
  list(GET parts 0 type)
  list(REMOVE_AT parts 0)
  set(bpp)
  if(type STREQUAL "BMP")
    set(bpp -bpp 16)
  endif()
  execute_process(COMMAND "${DAT}" -a -t ${type} ${bpp} -n0 -s2 "${tmp}" ${parts}
    WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0 OR log MATCHES "Error")
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "dat failed on ${type} objects:\n${log}")
  endif()
endforeach()
file(RENAME "${tmp}" "${OUT}")
